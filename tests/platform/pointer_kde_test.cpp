// The KDE adapter against a stand-in for KWin's input devices in a private session bus, with
// kdeglobals and kcminputrc in the test's own configuration folder.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fake_kwin.h"
#include "platform/linux/kde_config_file.h"
#include "platform/linux/kde_pointer_settings.h"
#include "profiles/pointer_settings.h"
#include "support/fake_pointer_backend.h"
#include "support/needs.h"

namespace qv::linux_pointer {
namespace {

using testing::FakeInputDevice;
using testing::FakeKwin;

// Reads the file as the adapter left it on disk, so checks go against what was written rather than
// the adapter's own view.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Speed 20 and enhanced precision are expected to show up as acceleration 1.0 with a non-flat
// profile. The double-click time 830 and 5 wheel lines are expected to appear in kdeglobals.
ProfileRecord FastProfile() {
  ProfileRecord p = DefaultProfile(0);
  p.SetPointerSpeed(20);
  p.SetEnhancePrecision(1);
  p.SetDoubleClickTime(830);
  p.SetWheelLines(5);
  p.SetWheelOnePage(0);
  return p;
}

class KdePointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a private session bus the test would talk to the real desktop, so it is skipped.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') QV_NEEDS("needs desktop_session.sh (a private bus)");
    // The adapters are given this same folder, so the files written here are the ones they edit.
    config_ = g_get_user_config_dir();
    std::filesystem::create_directories(config_);
    // The user's own entries must survive.
    std::ofstream(config_ / "kdeglobals") << "[General]\nColorScheme=BreezeDark\n\n[KDE]\n"
                                             "SingleClick=false\nWheelScrollLines=3\n";
  }

  std::filesystem::path config_;
};

// Only event5 may be written: event6 is a touchpad, and event7 must stay untouched too.
TEST_F(KdePointerTest, wayland_setsKwinMiceAndKdeglobals_andNotifies) {
  FakeKwin kwin({{"event5", true, false, 0.0, true},
                 {"event6", true, true, -0.3, true},  // a touchpad keeps its own values
                 {"event7", false, false, 0.0, false}});
  ASSERT_TRUE(kwin.Ready());
  auto adapter = CreateKdePointerSettings(KdeSession::Wayland, config_);
  ASSERT_NE(adapter, nullptr);
  // CountingPointerBackend wraps the adapter so the test can count the sets across both applies.
  qv::testing::CountingPointerBackend counting(*adapter);

  const PointerApplyOutcome first = ApplyPointerSettings(FastProfile(), counting);
  EXPECT_EQ(first.acceleration, PointerStep::Set);
  EXPECT_EQ(first.speed, PointerStep::Set);
  EXPECT_EQ(first.doubleClickTime, PointerStep::Set);
  EXPECT_EQ(first.wheel, PointerStep::Set);
  const FakeInputDevice mouse = kwin.Device("event5");
  EXPECT_DOUBLE_EQ(mouse.pointerAcceleration, 1.0);
  EXPECT_FALSE(mouse.profileFlat);
  const FakeInputDevice touchpad = kwin.Device("event6");
  EXPECT_EQ(touchpad.writes, 0);
  EXPECT_EQ(kwin.Device("event7").writes, 0);

  const std::string globals = FileText(config_ / "kdeglobals");
  EXPECT_EQ(KdeConfigValue(globals, "KDE", "DoubleClickInterval"), "830");
  EXPECT_EQ(KdeConfigValue(globals, "KDE", "WheelScrollLines"), "5");
  EXPECT_EQ(KdeConfigValue(globals, "KDE", "SingleClick"), "false");
  EXPECT_EQ(KdeConfigValue(globals, "General", "ColorScheme"), "BreezeDark");
  // Waits for two change notifications before reading the first one's pair.
  ASSERT_TRUE(kwin.WaitForNotifications(2));
  EXPECT_EQ(kwin.Notifications()[0], (std::pair<int, int>{3, 0}));

  (void)ApplyPointerSettings(FastProfile(), counting);
  EXPECT_EQ(counting.sets, 4);
  EXPECT_EQ(kwin.Device("event5").writes, 2);
}

TEST_F(KdePointerTest, wayland_withoutKwin_isNoAdapter) {
  // No FakeKwin is running in this test, so the Wayland adapter cannot be created.
  EXPECT_EQ(CreateKdePointerSettings(KdeSession::Wayland, config_), nullptr);
}

TEST_F(KdePointerTest, pageScrolling_isRefusedBecauseKdeScrollsByLines) {
  // An X11 session needs no KWin, so the adapter exists without one.
  auto adapter = CreateKdePointerSettings(KdeSession::X11, config_);
  ASSERT_NE(adapter, nullptr);
  ProfileRecord profile = FastProfile();
  profile.SetWheelOnePage(1);
  EXPECT_EQ(ApplyPointerSettings(profile, *adapter).wheel, PointerStep::SetFailed);
  // The refused setting leaves the user's seeded value of 3 in place.
  EXPECT_EQ(KdeConfigValue(FileText(config_ / "kdeglobals"), "KDE", "WheelScrollLines"), "3");
}

TEST_F(KdePointerTest, x11_writesKcminputrcForTheNextLogin) {
  auto adapter = CreateKdePointerSettings(KdeSession::X11, config_);
  ASSERT_NE(adapter, nullptr);
  // Written after the adapter is created but before applying. The adapter must flip the flat flag
  // and keep the unrelated `cursorTheme` entry.
  std::ofstream(config_ / "kcminputrc") << "[Mouse]\nXLbInptAccelProfileFlat=true\ncursorTheme=x\n";
  const PointerApplyOutcome outcome = ApplyPointerSettings(FastProfile(), *adapter);
  EXPECT_EQ(outcome.acceleration, PointerStep::Set);
  const std::string input = FileText(config_ / "kcminputrc");
  EXPECT_EQ(KdeConfigValue(input, "Mouse", "XLbInptPointerAcceleration"), "1");
  EXPECT_EQ(KdeConfigValue(input, "Mouse", "XLbInptAccelProfileFlat"), "false");
  EXPECT_EQ(KdeConfigValue(input, "Mouse", "cursorTheme"), "x");
  // The speed read back through the adapter is the profile's 20, not the 1 stored in the file.
  EXPECT_EQ(adapter->GetSpeed().value, 20);
}

}  // namespace
}  // namespace qv::linux_pointer
