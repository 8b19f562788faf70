/*
 * Tests the choice of Qt platform plugin from three strings: the plugin asked for, the X display
 * and the Wayland display, where null means unset. ChooseQtPlatform gives "xcb" only when no
 * plugin is named (null or empty) and both displays exist; otherwise it returns nullopt and leaves
 * the choice to Qt.
 */
#include "platform/qt/qt_platform_choice.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(QtPlatformChoice, wayland_desktops_run_the_application_on_xwayland) {
  struct Case {
    const char* qpa;
    const char* display;
    const char* wayland;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {nullptr, ":0", "wayland-0", "xcb"},
      {"", ":0", "wayland-0", "xcb"},
      {"wayland", ":0", "wayland-0", std::nullopt},  // asked for explicitly
      {"offscreen", nullptr, nullptr, std::nullopt},
      {nullptr, nullptr, "wayland-0", std::nullopt},  // no XWayland: Wayland it is
      {nullptr, ":1", nullptr, std::nullopt},         // plain X11 needs no help
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseQtPlatform(c.qpa, c.display, c.wayland), c.expected)
        << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
}

TEST(QtPlatformChoice, graphicalSession_needsADisplayOrANamedPlugin) {
  struct Case {
    const char* qpa;
    const char* display;
    const char* wayland;
    bool expected;
  };
  // Empty strings count as unset, so the second case has no session.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},    {"", "", "", false},
      {nullptr, ":0", nullptr, true},        {nullptr, nullptr, "wayland-0", true},
      {"offscreen", nullptr, nullptr, true},  // asked for a plugin that needs no display
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicalSessionAvailable(c.qpa, c.display, c.wayland), c.expected)
        << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
}

}  // namespace
}  // namespace qv
