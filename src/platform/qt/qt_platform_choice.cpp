#include "platform/qt/qt_platform_choice.h"

#include <cstdlib>

namespace qv {
namespace {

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

void PrepareQtPlatform() {
  const auto choice = ChooseQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                       std::getenv("WAYLAND_DISPLAY"));
  if (choice) setenv("QT_QPA_PLATFORM", choice->c_str(), 1);
}

}  // namespace qv
