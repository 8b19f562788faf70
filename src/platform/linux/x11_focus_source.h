#pragma once
// The focus on X11, and of XWayland clients (Wine and Proton games among them) under a Wayland
// desktop: the window manager's _NET_ACTIVE_WINDOW on the root window, the window's
// _NET_WM_PID and WM_CLASS, and /proc. A thread sleeps on the X connection and wakes only for
// its events.

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/focus_source.h"

namespace qv::linux_focus {

// nullptr when the display cannot be opened. `display` empty means $DISPLAY.
[[nodiscard]] std::unique_ptr<FocusSource> CreateX11FocusSource(EventLoop& loop,
                                                                const std::string& display = {});

}  // namespace qv::linux_focus
