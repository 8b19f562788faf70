#pragma once
// The focus source of the desktop the program runs on, chosen once at start from the session's
// variables: sway or i3 by their IPC socket, Hyprland by its instance, KDE Plasma on Wayland
// through a KWin script, otherwise X11 (which
// also sees XWayland's windows under any Wayland desktop). GNOME's native Wayland windows have
// no interface without a shell extension; its XWayland ones are seen through X11.

#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/focus_source.h"

namespace qv::linux_focus {

enum class FocusBackend { None, X11, Sway, Hyprland, Kwin };

struct FocusEnvironment {
  std::string display;           // DISPLAY
  std::string swaySocket;        // SWAYSOCK, else I3SOCK
  std::string hyprlandInstance;  // HYPRLAND_INSTANCE_SIGNATURE
  std::string runtimeFolder;     // XDG_RUNTIME_DIR
  std::string waylandDisplay;    // WAYLAND_DISPLAY
  std::string currentDesktop;    // XDG_CURRENT_DESKTOP
};

[[nodiscard]] FocusEnvironment FocusEnvironmentFromProcess();
[[nodiscard]] FocusBackend ChooseFocusBackend(const FocusEnvironment& environment);

// The chosen source, or the next one that can be opened; nullptr when none can. One line to
// `log` names the source in use (or says there is none).
[[nodiscard]] std::unique_ptr<FocusSource> CreateFocusSource(
    EventLoop& loop, const FocusEnvironment& environment,
    const std::function<void(const std::string&)>& log);

}  // namespace qv::linux_focus
