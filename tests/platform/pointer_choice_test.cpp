/*
 * Checks how the pointer backend is picked from the desktop, the session type, an override and the
 * displays present. It also checks that a choice with nothing to reach ends in a do-nothing
 * backend and one log line. Last come two text helpers: the filter that turns a device name into
 * an xfconf name, and the editor and reader of KDE configuration text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/kde_config_file.h"
#include "platform/linux/pointer_backend_choice.h"
#include "platform/linux/pointer_backends.h"
#include "platform/linux/xfconf_pointer_settings.h"

namespace qv::linux_pointer {
namespace {

// Each row gives XDG_CURRENT_DESKTOP, the session type, the forced name, whether a Wayland and an
// X11 display exist, and the expected kind. Desktop names match in any case and by any
// colon-separated part. A forced x11 is refused in a Wayland session, while a forced Xfce or NONE
// wins. Every choice carries a non-empty reason.
TEST(PointerBackendChoice, environment_choosesOneBackend) {
  using K = PointerBackendKind;
  const struct {
    const char* desktop;
    const char* session;
    const char* forced;
    bool wayland;
    bool x11;
    K expected;
  } cases[] = {
      {"GNOME", "wayland", "", true, true, K::GnomeSettings},
      {"ubuntu:GNOME", "x11", "", false, true, K::GnomeSettings},
      {"Unity", "x11", "", false, true, K::GnomeSettings},
      {"Budgie:GNOME", "x11", "", false, true, K::GnomeSettings},
      {"X-Cinnamon", "x11", "", false, true, K::CinnamonSettings},
      {"KDE", "wayland", "", true, true, K::KdeWayland},
      {"kde", "x11", "", false, true, K::KdeX11},
      {"XFCE", "x11", "", false, true, K::Xfce},
      {"sway", "wayland", "", true, false, K::None},
      {"", "x11", "", false, true, K::X11},
      {"i3", "", "", false, true, K::X11},
      // XWayland sets DISPLAY too; its devices are not the desktop's.
      {"sway", "wayland", "", true, true, K::None},
      {"", "tty", "", false, false, K::None},
      {"GNOME", "wayland", "xfce", true, true, K::Xfce},
      {"KDE", "x11", "NONE", false, true, K::None},
      {"GNOME", "x11", "x11", false, true, K::X11},
      {"GNOME", "wayland", "x11", true, true, K::None},
      // An unknown name is not a choice: the desktop decides, and the log line says so.
      {"XFCE", "x11", "mutter", false, true, K::Xfce},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.desktop) + " / " + c.session + " / " + c.forced);
    const PointerEnvironment env{c.desktop, c.session, c.forced, c.wayland, c.x11};
    const PointerBackendChoice choice = ChoosePointerBackend(env);
    EXPECT_EQ(choice.kind, c.expected);
    EXPECT_FALSE(choice.reason.empty());
    // Only the unknown-override row checks the exact reason. That text names both the refused
    // value and the desktop variable that decided.
    if (std::string(c.forced) == "mutter") {
      EXPECT_EQ(choice.reason, "unknown QV217R_POINTER_BACKEND=mutter, XDG_CURRENT_DESKTOP=XFCE");
    }
  }
}

// A session bus address with no socket and no DISPLAY leave xfconf unreachable. Both an explicit
// None and an unreachable Xfce must then give a backend named "none" whose reads report
// NotAvailable. Each must log exactly one line, which for Xfce says what was chosen, why, and that
// it is not available.
TEST(PointerBackendChoice, create_noopWhenNothingOrNothingReachable) {
  // No session bus and no X server: xfconf cannot be reached.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qv217r-test-bus", 1);
  unsetenv("DISPLAY");
  const struct {
    PointerBackendChoice choice;
    const char* line;
  } cases[] = {
      {{PointerBackendKind::None, "no known desktop"}, "pointer settings: none (no known desktop)"},
      {{PointerBackendKind::Xfce, "XDG_CURRENT_DESKTOP=XFCE"},
       "pointer settings: none (xfce chosen by XDG_CURRENT_DESKTOP=XFCE, but it is not "
       "available)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> log;
    const auto backend = CreatePointerSettingsBackend(
        c.choice, [&](const std::string& line) { log.push_back(line); });
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->Name(), "none");
    EXPECT_EQ(backend->GetSpeed().status, PointerReadStatus::NotAvailable);
    EXPECT_EQ(backend->GetAcceleration().status, PointerReadStatus::NotAvailable);
    EXPECT_EQ(log, std::vector<std::string>{c.line});
  }
}

// Spaces become underscores. Letters, digits, hyphens and underscores stay, while dots,
// parentheses and slashes are dropped, as the three samples show.
TEST(XfconfPointer, deviceName_keepsWhatXfceKeeps) {
  EXPECT_EQ(XfconfDeviceName("Logitech USB Receiver"), "Logitech_USB_Receiver");
  EXPECT_EQ(XfconfDeviceName("QV217R 2.4G Mouse-Pro_x"), "QV217R_24G_Mouse-Pro_x");
  EXPECT_EQ(XfconfDeviceName("(weird)/name"), "weirdname");
}

// KdeConfigWithValue returns the whole new text, or nullopt when it refuses. An empty text gets
// the group, and a missing group is appended after a blank line. A new key goes after the group's
// last entry, ahead of the blank line before the next group. Localized keys such as [de] are other
// entries, and only the last duplicate, the one in effect, changes. An entry or group marked [$i]
// refuses the write.
TEST(KdeConfigFile, setValue_keepsEveryOtherLine) {
  const struct {
    const char* name;
    const char* before;
    const char* after;  // nullptr: refused
  } cases[] = {
      {"new file", "", "[KDE]\nWheelScrollLines=5\n"},
      {"replaces in place",
       "# mine\n[General]\nfont=x\n\n[KDE]\nWheelScrollLines=3\nSingleClick=false\n",
       "# mine\n[General]\nfont=x\n\n[KDE]\nWheelScrollLines=5\nSingleClick=false\n"},
      {"appends to the group before the next one",
       "[KDE]\nSingleClick=false\n\n[Icons]\nTheme=breeze\n",
       "[KDE]\nSingleClick=false\nWheelScrollLines=5\n\n[Icons]\nTheme=breeze\n"},
      {"group without entries", "[KDE]\n[Icons]\nTheme=a",
       "[KDE]\nWheelScrollLines=5\n[Icons]\nTheme=a"},
      {"appends the group", "[General]\nfont=x",
       "[General]\nfont=x\n\n[KDE]\nWheelScrollLines=5\n"},
      {"same key in another group is not touched", "[Other]\nWheelScrollLines=1\n",
       "[Other]\nWheelScrollLines=1\n\n[KDE]\nWheelScrollLines=5\n"},
      {"translations are other entries", "[KDE]\nWheelScrollLines[de]=9\n",
       "[KDE]\nWheelScrollLines[de]=9\nWheelScrollLines=5\n"},
      // A key given twice, or in a group given twice: KDE takes the last one.
      {"changes the entry in effect", "[KDE]\nWheelScrollLines=2\nWheelScrollLines=7\n",
       "[KDE]\nWheelScrollLines=2\nWheelScrollLines=5\n"},
      {"changes the entry in effect in a repeated group",
       "[KDE]\nWheelScrollLines=2\n[Icons]\nTheme=a\n[KDE]\nWheelScrollLines=7\n",
       "[KDE]\nWheelScrollLines=2\n[Icons]\nTheme=a\n[KDE]\nWheelScrollLines=5\n"},
      {"immutable entry", "[KDE]\nWheelScrollLines[$i]=3\n", nullptr},
      {"immutable entry after a plain one",
       "[KDE]\nWheelScrollLines=3\n[KDE]\nWheelScrollLines[$i]=4\n", nullptr},
      {"immutable group", "[KDE][$i]\nWheelScrollLines=3\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto after = KdeConfigWithValue(c.before, "KDE", "WheelScrollLines", "5");
    if (c.after == nullptr) {
      EXPECT_EQ(after, std::nullopt);
    } else {
      ASSERT_TRUE(after.has_value());
      EXPECT_EQ(*after, c.after);
      // Reading each written text back with KdeConfigValue ties the writer to the reader.
      EXPECT_EQ(KdeConfigValue(*after, "KDE", "WheelScrollLines"), "5");
    }
  }
}

// Spaces around '=' are trimmed, and a localized X[de] is not X. A group header carrying [$i]
// still counts as the KDE group, so Y is found there. The same key in another group is read from
// that group only.
TEST(KdeConfigFile, value_readsTheGroupsOwnEntry) {
  const char* text = "[Mouse]\nX=1\n[KDE]\nDoubleClickInterval = 530\nX[de]=2\n[KDE][$i]\nY=3\n";
  EXPECT_EQ(KdeConfigValue(text, "KDE", "DoubleClickInterval"), "530");
  EXPECT_EQ(KdeConfigValue(text, "KDE", "X"), std::nullopt);
  EXPECT_EQ(KdeConfigValue(text, "KDE", "Y"), "3");
  EXPECT_EQ(KdeConfigValue(text, "Mouse", "X"), "1");
}

}  // namespace
}  // namespace qv::linux_pointer
