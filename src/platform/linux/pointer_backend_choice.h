#pragma once
// Which desktop's pointer settings to use, decided once at start from the environment.

#include <string>
#include <string_view>

namespace qv::linux_pointer {

enum class PointerBackendKind {
  None,
  GnomeSettings,     // GNOME, Unity, Budgie: org.gnome.desktop.peripherals.mouse
  CinnamonSettings,  // Cinnamon's own copy of that schema
  KdeWayland,        // KWin's input devices over D-Bus, kdeglobals
  KdeX11,            // kcminputrc and the X devices, kdeglobals
  Xfce,              // xfconf over D-Bus
  X11,               // libinput's XInput device properties
};

struct PointerEnvironment {
  std::string currentDesktop;   // XDG_CURRENT_DESKTOP
  std::string sessionType;      // XDG_SESSION_TYPE
  std::string forced;           // QV217R_POINTER_BACKEND
  bool waylandDisplay = false;  // WAYLAND_DISPLAY set and not empty
  bool x11Display = false;      // DISPLAY set and not empty
};

struct PointerBackendChoice {
  PointerBackendKind kind = PointerBackendKind::None;
  std::string reason;  // for the one log line
};

[[nodiscard]] PointerEnvironment PointerEnvironmentFromProcess();
[[nodiscard]] PointerBackendChoice ChoosePointerBackend(const PointerEnvironment& environment);
[[nodiscard]] std::string_view PointerBackendKindName(PointerBackendKind kind);

}  // namespace qv::linux_pointer
