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

// False when Qt would have nothing to show windows on: neither DISPLAY nor WAYLAND_DISPLAY is
// set and no platform plugin (offscreen, a framebuffer ...) was asked for by name.
[[nodiscard]] bool GraphicalSessionAvailable(const char* qpaPlatform, const char* display,
                                             const char* waylandDisplay);

// The one line a start without a graphical session prints before it ends.
inline constexpr const char* kNoGraphicalSessionMessage =
    "needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set";

// Applies the choice for this process; call before the QApplication is created. False when
// there is no graphical session, and then Qt must not be started: it would abort.
[[nodiscard]] bool PrepareQtPlatform();

}  // namespace qv
