/*
 * Picks which desktop's pointer settings to use from a snapshot of environment variables that
 * PointerEnvironmentFromProcess takes once. ChoosePointerBackend first tries a recognised
 * QV217R_POINTER_BACKEND name. Failing that, it walks the XDG_CURRENT_DESKTOP entries in order,
 * and falls back to plain X11 only outside a Wayland session. Each result carries a reason for the
 * log, and an X11 choice becomes None when WAYLAND_DISPLAY is set. kKindNames holds both the names
 * accepted from the environment and the names PointerBackendKindName prints.
 */
#include "platform/linux/pointer_backend_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace qv::linux_pointer {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative char values, which
// bytes above 127 become on a signed-char platform.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// An unset variable and an empty one both give "", so callers cannot tell them apart.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

struct KindName {
  PointerBackendKind kind;
  std::string_view name;
};

// One table serves both directions: KindFromName looks up forced names here, and
// PointerBackendKindName prints log names from it. The two therefore always agree.
constexpr KindName kKindNames[] = {
    {PointerBackendKind::None, "none"},
    {PointerBackendKind::GnomeSettings, "gsettings"},
    {PointerBackendKind::CinnamonSettings, "cinnamon"},
    {PointerBackendKind::KdeWayland, "kde-wayland"},
    {PointerBackendKind::KdeX11, "kde-x11"},
    {PointerBackendKind::Xfce, "xfce"},
    {PointerBackendKind::X11, "x11"},
};

// The match is exact and case-sensitive, so callers lower-case first: "KDE-X11" becomes "kde-x11"
// and gives KdeX11.
std::optional<PointerBackendKind> KindFromName(std::string_view name) {
  for (const KindName& k : kKindNames) {
    if (k.name == name) return k.kind;
  }
  return std::nullopt;
}

bool Wayland(const PointerEnvironment& env) {
  // Either sign is enough: a non-empty WAYLAND_DISPLAY, or XDG_SESSION_TYPE equal to "wayland" in
  // any letter case.
  return env.waylandDisplay || Lower(env.sessionType) == "wayland";
}

// One entry of XDG_CURRENT_DESKTOP, lower case.
std::optional<PointerBackendKind> KindForDesktop(std::string_view desktop,
                                                 const PointerEnvironment& env) {
  if (desktop == "gnome" || desktop == "gnome-classic" || desktop == "gnome-flashback" ||
      desktop == "unity" || desktop == "budgie" || desktop == "budgie-desktop") {
    return PointerBackendKind::GnomeSettings;
  }
  if (desktop == "x-cinnamon" || desktop == "cinnamon") return PointerBackendKind::CinnamonSettings;
  // The same desktop name maps to two backends, chosen by whether the session looks like Wayland.
  if (desktop == "kde") {
    return Wayland(env) ? PointerBackendKind::KdeWayland : PointerBackendKind::KdeX11;
  }
  if (desktop == "xfce") return PointerBackendKind::Xfce;
  return std::nullopt;
}

// The X server of an XWayland session is not the desktop's: its devices are the
// compositor's stand-ins, and changing them changes nothing.
PointerBackendChoice RefuseX11UnderWayland(PointerBackendChoice choice,
                                           const PointerEnvironment& env) {
  if (choice.kind == PointerBackendKind::X11 && env.waylandDisplay) {
    return {PointerBackendKind::None, "WAYLAND_DISPLAY is set, the X server is XWayland's"};
  }
  return choice;
}

PointerBackendChoice ChooseFromDesktop(const PointerEnvironment& env) {
  // Entries are tried left to right and the first recognised one wins. For "ubuntu:GNOME",
  // "ubuntu" matches nothing, then "gnome" gives GnomeSettings with reason
  // "XDG_CURRENT_DESKTOP=ubuntu:GNOME".
  std::string_view rest = env.currentDesktop;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string entry = Lower(rest.substr(0, colon));
    // Without a colon, the substr before it takes the whole rest and the rest becomes empty, which
    // ends the loop. An empty entry, as in "a::b", matches nothing.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (const auto kind = KindForDesktop(entry, env)) {
      return {*kind, "XDG_CURRENT_DESKTOP=" + env.currentDesktop};
    }
  }
  // Plain X11 needs DISPLAY and neither Wayland sign; an XWayland DISPLAY alone never picks X11
  // here.
  if (env.x11Display && !Wayland(env)) return {PointerBackendKind::X11, "a plain X11 session"};
  return RefuseX11UnderWayland({PointerBackendKind::None, "no known desktop"}, env);
}

}  // namespace

PointerEnvironment PointerEnvironmentFromProcess() {
  PointerEnvironment env;
  env.currentDesktop = Variable("XDG_CURRENT_DESKTOP");
  env.sessionType = Variable("XDG_SESSION_TYPE");
  env.forced = Variable("QV217R_POINTER_BACKEND");
  env.waylandDisplay = !Variable("WAYLAND_DISPLAY").empty();
  env.x11Display = !Variable("DISPLAY").empty();
  return env;
}

// An unrecognised forced name does not stop detection; it is only prefixed to the reason. Forcing
// "foo" with no known desktop and no DISPLAY gives None with "unknown QV217R_POINTER_BACKEND=foo,
// no known desktop". Forcing "none" returns None outright.
PointerBackendChoice ChoosePointerBackend(const PointerEnvironment& env) {
  if (!env.forced.empty()) {
    if (const auto kind = KindFromName(Lower(env.forced))) {
      // Even a forced "x11" is refused when WAYLAND_DISPLAY is set.
      return RefuseX11UnderWayland({*kind, "QV217R_POINTER_BACKEND=" + env.forced}, env);
    }
  }
  PointerBackendChoice choice = ChooseFromDesktop(env);
  if (!env.forced.empty()) {
    choice.reason = "unknown QV217R_POINTER_BACKEND=" + env.forced + ", " + choice.reason;
  }
  return choice;
}

std::string_view PointerBackendKindName(PointerBackendKind kind) {
  for (const KindName& k : kKindNames) {
    if (k.kind == kind) return k.name;
  }
  // Reached only for a kind missing from kKindNames.
  return "none";
}

}  // namespace qv::linux_pointer
