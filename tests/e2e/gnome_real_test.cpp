// The application and tool inside a real GNOME Shell (gnome_session.sh starts it headless with
// XWayland): an X11 window started from a copy of this program that profile 3's game path names
// takes the focus and profile 3 goes onto the simulated receiver; a native Wayland window in front
// brings the home profile back; the pointer settings the tool writes through GSettings are the ones
// `gsettings get` reads in that session. Run with --focus-client, this program is that X11
// window.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "base/pointer_units.h"
#include "base/settings.h"
#include "platform_qt/desktop_processes.h"
#include "profiles/profile_files.h"
#include "support/needs.h"
#include "support/temp_folder.h"
#include "x11_focus_client.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kWaylandClient = "/usr/bin/weston-simple-shm";

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    (void)pclose(pipe);
  }
  return out;
}

// Calls the session's test extension, which raises windows as a click would.
std::string TestExtension(const std::string& methodAndArguments) {
  return Shell(
      "gdbus call --session --dest com.example.qv217r.TestActivate --object-path "
      "/com/example/qv217r/TestActivate --method com.example.qv217r.TestActivate." +
      methodAndArguments);
}

// Raises the window whose class or title is `match`, once the shell manages it.
bool Activate(const std::string& match) {
  for (int i = 0; i < 100; ++i) {
    if (TestExtension("Activate '" + match + "'") == "(true,)\n") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GnomeReal : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (std::getenv("WAYLAND_DISPLAY") == nullptr || std::getenv("DISPLAY") == nullptr ||
        desktop == nullptr || std::string(desktop) != "GNOME") {
      QV_NEEDS("no GNOME Shell session: run through tests/e2e/gnome_session.sh");
    }
    if (!fs::exists(kWaylandClient)) QV_NEEDS(std::string(kWaylandClient) + " missing");
  }
  void TearDown() override {
    for (pid_t pid : {wayland_, client_, app_}) qv::test::Stop(pid);
  }

  std::string Ctl(const std::string& args) const {
    return Shell(std::string(QV_CTL) + " --config-dir " + config_.string() + " " + args);
  }
  // Waits up to `ms` for `follow status` to say `text`.
  bool WaitForStatus(const std::string& text, int ms) const {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(ms)) {
      if (Ctl("follow status").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  qv::test::TempFolder folder_{"qv-gnome-real"};
  fs::path config_ = folder_.Path() / "config";
  pid_t app_ = 0, client_ = 0, wayland_ = 0;
};

TEST_F(GnomeReal, x11GameTakesItsProfile_andANativeWaylandWindowBringsHomeBack) {
  const fs::path game = folder_.Path() / "games" / "arena";
  fs::create_directories(game.parent_path());
  {
    qv::Settings settings;
    settings.folders.settings = config_;
    ASSERT_TRUE(qv::LoadSettings(settings).Ok());
    qv::ProfileStore store(settings);
    ASSERT_TRUE(store.Load(qv::kAllSlots).Ok());
    store.Table()[2].SetGamePath(game.u16string());
    ASSERT_TRUE(store.Save(qv::kAllSlots));
  }
  ASSERT_NE(Ctl("follow on").find("following: on"), std::string::npos);
  app_ = qv::test::Spawn("sh", {"-c", std::string("QV217R_POINTER_BACKEND=none exec ") + QV_APP +
                                          " --config-dir " + config_.string() + " --simulate 2>" +
                                          (folder_.Path() / "app.log").string()});
  ASSERT_TRUE(WaitForStatus("the mouse holds: profile 1\n", 30000))
      << Ctl("follow status") << ReadFile(folder_.Path() / "app.log");
  // GNOME has no focus interface of its own: XWayland's windows are followed through X11.
  EXPECT_NE(Ctl("follow status").find("focus source: x11"), std::string::npos)
      << Ctl("follow status");

  fs::copy_file("/proc/self/exe", game);
  client_ = qv::test::Spawn(game.c_str(), {"--focus-client"});
  // Mutter gives a new window of a program the user did not start from the shell no focus, and
  // refuses an X11 client's activation: the session's test extension raises it as a click would.
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    window = Shell("xdotool search --class '^Arena$' | head -1");
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(window.empty()) << "the X11 window did not appear";
  window.pop_back();
  ASSERT_TRUE(Activate("Arena")) << "the shell manages no such window: " << TestExtension("List");
  EXPECT_TRUE(WaitForStatus("the mouse holds: profile 3\n", 10000)) << Ctl("follow status");
  EXPECT_NE(Ctl("follow status").find("foreground: " + game.string()), std::string::npos)
      << Ctl("follow status");

  wayland_ = qv::test::Spawn(kWaylandClient, {});
  ASSERT_TRUE(Activate("simple-shm"))
      << "the shell manages no such window: " << TestExtension("List");
  // A raise that comes before the new surface's first frame is not taken: raised again, as a
  // user clicks again on a window that did not come forward.
  bool home = WaitForStatus("the mouse holds: profile 1\n", 1000);
  for (int i = 0; i < 10 && !home; ++i) {
    (void)Activate("simple-shm");
    home = WaitForStatus("the mouse holds: profile 1\n", 1000);
  }
  EXPECT_TRUE(home) << "a native Wayland window in front: " << Ctl("follow status");
}

TEST_F(GnomeReal, pointerSettingsWrittenThroughGSettingsAreTheOnesGsettingsReads) {
  fs::create_directories(config_ / "config");
  qv::ProfileRecord fast = qv::DefaultProfile(0);
  fast.SetPointerSpeed(20);
  fast.SetEnhancePrecision(0);
  fast.SetDoubleClickTime(830);
  ASSERT_TRUE(qv::WriteProfileFile(config_ / "config" / "Default1.pro", fast));
  const std::string applied = Ctl("apply --slot 1 --simulate");
  EXPECT_NE(applied.find("desktop pointer settings"), std::string::npos) << applied;
  const auto get = [](const char* key) {
    return Shell(std::string("gsettings get org.gnome.desktop.peripherals.mouse ") + key);
  };
  EXPECT_DOUBLE_EQ(std::strtod(get("speed").c_str(), nullptr),
                   qv::DesktopSpeedFromPointerSpeed(20));
  EXPECT_EQ(get("double-click"), "830\n");
  EXPECT_EQ(get("accel-profile"), "'" + std::string(qv::AccelProfileName(false)) + "'\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--focus-client") == 0) return qv::test::RunX11FocusClient();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
