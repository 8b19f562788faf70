// Following the game on a real X desktop: Xvfb with openbox and a tray host, qv217r-config over
// its simulated receiver, and an X client started from a copy of this program in a temporary
// folder that profile 3's game path names. Focusing it puts profile 3 on the mouse within a
// second; focusing another window brings the home profile back; no file changes.
// Run with --focus-client, this program is that X client.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "base/settings.h"
#include "platform_qt/desktop_processes.h"
#include "profiles/profile_files.h"
#include "support/temp_folder.h"
#include "support/needs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A window with _NET_WM_PID and WM_CLASS, as toolkits set them; its id goes to stdout once it
// is mapped, and it stays until killed.
int RunFocusClient() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 150, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const char* pidName = "_NET_WM_PID";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(pidName)), pidName), nullptr);
  const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
  std::free(atom);
  const char wmClass[] = "arena\0Arena";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof wmClass, wmClass);
  xcb_map_window(c, window);
  xcb_flush(c);
  std::printf("%u\n", window);
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
  xcb_disconnect(c);
  return 0;
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    (void)pclose(pipe);
  }
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path());
  }
  return files;
}

class FollowGame : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "openbox", "trayer", "xdotool"}) {
      if (Shell(std::string("command -v ") + tool).empty()) QV_NEEDS(std::string(tool) + " missing");
    }
    const std::string display = qv::test::StartXvfb(xvfb_);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + display).c_str(), 1);
    fs::create_directory(folder_ / "run", ec_);
    fs::permissions(folder_ / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
    setenv("QV217R_POINTER_BACKEND", "none", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SWAYSOCK");
    unsetenv("I3SOCK");
    unsetenv("HYPRLAND_INSTANCE_SIGNATURE");
    openbox_ = qv::test::Spawn("openbox", {});
    trayer_ = qv::test::Spawn("trayer", {"--edge", "top", "--align", "right", "--widthtype",
                                         "request", "--height", "32", "--SetDockType", "true"});
  }
  void TearDown() override {
    for (pid_t pid : {client_, other_, app_, trayer_, openbox_, xvfb_}) qv::test::Stop(pid);
  }

  std::string Ctl(const std::string& args) const {
    return Shell(std::string(QV_CTL) + " --config-dir " + config_.string() + " " + args);
  }
  // Waits up to `ms` for `follow status` to say `text`; the milliseconds it took, or -1.
  long WaitForStatus(const std::string& text, int ms) const {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(ms)) {
      if (Ctl("follow status").find(text) != std::string::npos) {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // Starts a copy of this program as an X client and returns its window.
  std::string StartClient(const fs::path& copy, pid_t& pid) {
    fs::copy_file("/proc/self/exe", copy, ec_);
    return qv::test::StartReporting(copy.c_str(), {"--focus-client", "--report", "FD"}, pid);
  }

  qv::test::TempFolder folder_{"qv-follow-e2e"};
  fs::path config_ = folder_.Path() / "config";
  std::error_code ec_;
  pid_t xvfb_ = 0, openbox_ = 0, trayer_ = 0, app_ = 0, client_ = 0, other_ = 0;
};

TEST_F(FollowGame, x11_focusedGameTakesItsProfileAndHomeComesBack) {
  const fs::path game = folder_.Path() / "games" / "arena";
  fs::create_directories(game.parent_path());
  {
    qv::Settings settings;
    settings.folders.settings = config_;
    ASSERT_TRUE(qv::LoadSettings(settings).Ok());
    qv::ProfileStore store(settings);
    ASSERT_TRUE(store.Load(qv::kAllSlots).Ok());
    store.Table()[2].SetGamePath(game.u16string());
    store.Table()[2].SetPollingRate(3);
    ASSERT_TRUE(store.Save(qv::kAllSlots));
  }
  ASSERT_NE(Ctl("follow on").find("following: on"), std::string::npos);

  app_ = qv::test::Spawn(
      "sh", {"-c", std::string("exec ") + QV_APP + " --config-dir " + config_.string() +
                       " --simulate 2>" + (folder_.Path() / "app.log").string()});
  ASSERT_GE(WaitForStatus("the mouse holds: profile 1\n", 20000), 0)
      << Ctl("follow status") << ReadFile(folder_.Path() / "app.log");
  EXPECT_NE(Ctl("follow status").find("focus source: x11"), std::string::npos);
  EXPECT_NE(ReadFile(folder_.Path() / "app.log").find("focus source x11"), std::string::npos);
  const auto before = Files(config_);

  const std::string window = StartClient(game, client_);
  ASSERT_FALSE(window.empty());
  Shell("xdotool windowactivate --sync " + window);
  const long took = WaitForStatus("the mouse holds: profile 3\n", 1000);
  EXPECT_GE(took, 0) << Ctl("follow status");
  std::printf("profile 3 on the mouse %ld ms after the focus\n", took);
  EXPECT_NE(Ctl("follow status").find("foreground: " + game.string()), std::string::npos)
      << Ctl("follow status");

  const std::string otherWindow = StartClient(folder_.Path() / "games" / "other", other_);
  ASSERT_FALSE(otherWindow.empty());
  Shell("xdotool windowactivate --sync " + otherWindow);
  EXPECT_GE(WaitForStatus("the mouse holds: profile 1\n", 1000), 0) << Ctl("follow status");
  EXPECT_EQ(Files(config_), before) << "following changed a file";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--focus-client") == 0) {
    // The window id goes to the descriptor given after --report.
    if (argc > 3) {
      const int fd = std::atoi(argv[3]);
      if (dup2(fd, STDOUT_FILENO) < 0) return 1;
    }
    return RunFocusClient();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
