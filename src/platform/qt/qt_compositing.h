#pragma once
// Whether a compositing manager draws the desktop, so that windows may be translucent.

namespace qv {

// Always under XWayland (the Wayland compositor draws every window); on X11 when the screen's
// compositing manager selection (_NET_WM_CM_S0) has an owner. False on other platforms.
[[nodiscard]] bool CompositingManagerRunning();

}  // namespace qv
