/*
 * Reads the session's variables and picks one focus backend by a fixed priority: sway or i3, then
 * Hyprland, then KDE on Wayland, then X11. CreateFocusSource builds the chosen backend's source.
 * If that fails, it tries X11 whenever DISPLAY is set, and reports the outcome through the
 * optional log.
 */
#include "platform/linux/focus_source_choice.h"

#include <cstdlib>

#include "platform/linux/hyprland_focus_source.h"
#include "platform/linux/kwin_focus_source.h"
#include "platform/linux/sway_focus_source.h"
#include "platform/linux/x11_focus_source.h"

namespace qv::linux_focus {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both come back as the empty string.
  return value != nullptr ? value : "";
}

}  // namespace

FocusEnvironment FocusEnvironmentFromProcess() {
  FocusEnvironment e;
  e.display = Variable("DISPLAY");
  e.swaySocket = Variable("SWAYSOCK");
  // I3SOCK is read only when SWAYSOCK is unset or empty.
  if (e.swaySocket.empty()) e.swaySocket = Variable("I3SOCK");
  e.hyprlandInstance = Variable("HYPRLAND_INSTANCE_SIGNATURE");
  e.runtimeFolder = Variable("XDG_RUNTIME_DIR");
  e.waylandDisplay = Variable("WAYLAND_DISPLAY");
  e.currentDesktop = Variable("XDG_CURRENT_DESKTOP");
  return e;
}

// The order decides mixed sessions: with SWAYSOCK and DISPLAY both set, Sway wins. Hyprland needs
// the runtime folder as well, because its socket folder is built from both values.
FocusBackend ChooseFocusBackend(const FocusEnvironment& e) {
  if (!e.swaySocket.empty()) return FocusBackend::Sway;
  if (!e.hyprlandInstance.empty() && !e.runtimeFolder.empty()) return FocusBackend::Hyprland;
  // KDE is matched as a substring, so the variable may list other desktop names too.
  if (!e.waylandDisplay.empty() && e.currentDesktop.find("KDE") != std::string::npos) {
    return FocusBackend::Kwin;
  }
  if (!e.display.empty()) return FocusBackend::X11;
  return FocusBackend::None;
}

std::unique_ptr<FocusSource> CreateFocusSource(EventLoop& loop, const FocusEnvironment& environment,
                                               const std::function<void(const std::string&)>& log) {
  std::unique_ptr<FocusSource> source;
  const FocusBackend chosen = ChooseFocusBackend(environment);
  if (chosen == FocusBackend::Sway) source = CreateSwayFocusSource(loop, environment.swaySocket);
  if (chosen == FocusBackend::Kwin) source = CreateKwinFocusSource(loop, environment.runtimeFolder);
  if (chosen == FocusBackend::Hyprland) {
    source = CreateHyprlandFocusSource(
        loop, HyprlandSocketFolder(environment.runtimeFolder, environment.hyprlandInstance));
  }
  // A compositor whose own source is not there still runs XWayland's windows through X11.
  if (!source && chosen != FocusBackend::None && !environment.display.empty()) {
    source = CreateX11FocusSource(loop, environment.display);
  }
  // The log callback may be empty, in which case nothing is reported.
  if (log) {
    log(source ? "following the game: focus source " + std::string(source->Name())
               : std::string("following the game: no focus source on this desktop"));
  }
  return source;
}

}  // namespace qv::linux_focus
