#pragma once
// Which Qt platform plugin the application runs on. Skinned windows need to place themselves
// and to be shaped by a mask, which Wayland does not allow a client: on a Wayland desktop
// with XWayland the application runs as an X11 client.

#include <optional>
#include <string>

namespace qv {

// The plugin to ask for, given QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY; none leaves
// Qt's own choice (or the user's explicit one) alone.
[[nodiscard]] std::optional<std::string> ChooseQtPlatform(const char* qpaPlatform,
                                                          const char* display,
                                                          const char* waylandDisplay);

// Applies the choice for this process; call before the QApplication is created.
void PrepareQtPlatform();

}  // namespace qv
