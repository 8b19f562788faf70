/*
 * Decides, from QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, whether Qt can start and which
 * platform plugin it uses. PrepareQtPlatform stops when none is set, and writes
 * QT_QPA_PLATFORM=xcb only when both displays are set and no plugin was named.
 */
#include "platform/qt/qt_platform_choice.h"

#include <cstdlib>

namespace qv {
namespace {

// Null and empty count alike as unset, so an empty WAYLAND_DISPLAY behaves like none.
bool Set(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::optional<std::string> ChooseQtPlatform(const char* qpaPlatform, const char* display,
                                            const char* waylandDisplay) {
  if (Set(qpaPlatform)) return std::nullopt;  // the user's word counts
  if (Set(waylandDisplay) && Set(display)) return "xcb";
  return std::nullopt;
}

bool GraphicalSessionAvailable(const char* qpaPlatform, const char* display,
                               const char* waylandDisplay) {
  return Set(qpaPlatform) || Set(display) || Set(waylandDisplay);
}

bool PrepareQtPlatform() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!GraphicalSessionAvailable(qpa, display, wayland)) return false;
  const auto choice = ChooseQtPlatform(qpa, display, wayland);
  if (choice) setenv("QT_QPA_PLATFORM", choice->c_str(), 1);
  return true;
}

}  // namespace qv
