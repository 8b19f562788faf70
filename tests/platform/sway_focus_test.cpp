// The sway focus source against a real headless sway run as an unprivileged user: two Wayland
// clients, copies of one program in a temporary folder, take the focus through swaymsg, and
// the source names each one's executable.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/poll_event_loop.h"
#include "platform/linux/sway_focus_source.h"
#include "platform_qt/desktop_processes.h"
#include "support/temp_folder.h"
#include "support/needs.h"

namespace qv::linux_focus {
namespace {

namespace fs = std::filesystem;

// The client is copied under different names, so each window's executable path tells the two
// apart.
constexpr const char* kClient = "/usr/bin/weston-flower";
// User and group id that sway runs as when the test itself is root.
constexpr unsigned kNobody = 65534;

bool Found(const char* tool) {
  // `command -v` exits 0 only when the tool is found; this works for the absolute client path too.
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class SwayFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sway", "swaymsg", "setpriv", kClient}) {
      if (!Found(tool)) {
        QV_NEEDS(std::string(tool) + " missing");
      }
    }
    // The runtime folder is owner-only, while the temp folder gets others_exec. That lets a sway
    // running as 65534 reach the runtime folder and the empty config, which is made readable to
    // others.
    runtime_ = folder_.Path() / "run";
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::others_exec);
    const bool root = getuid() == 0;
    if (root) {
      ASSERT_EQ(chown(runtime_.c_str(), kNobody, kNobody), 0);
    }
    const std::string config = (folder_.Path() / "sway.conf").string();
    std::FILE* f = std::fopen(config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    fs::permissions(config, fs::perms::owner_read | fs::perms::others_read);
    std::vector<std::string> args;
    // As root, setpriv drops to 65534 and clears the groups. `env -i` then starts sway with only
    // the variables listed below.
    if (root) {
      args = {"--reuid=65534", "--regid=65534", "--clear-groups", "env"};
    } else {
      args = {"--", "env"};  // setpriv with nothing to change only runs the program
    }
    for (const std::string& a : std::vector<std::string>{
             "-i", "XDG_RUNTIME_DIR=" + runtime_.string(), "WLR_BACKENDS=headless",
             "WLR_LIBINPUT_NO_DEVICES=1", "HOME=" + runtime_.string(), "sway", "-c", config}) {
      args.push_back(a);
    }
    sway_ = test::Spawn("setpriv", args);
    // Waits up to 100 × 100 ms for the IPC socket and a Wayland socket name without a dot, which
    // leaves out its lock file.
    for (int i = 0; i < 100 && socket_.empty(); ++i) {
      usleep(100000);
      // `ec_` keeps directory_iterator from throwing if the folder cannot be listed yet.
      for (const auto& entry : fs::directory_iterator(runtime_, ec_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sway-ipc.", 0) == 0) socket_ = entry.path().string();
        if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) {
          wayland_ = name;
        }
      }
    }
    ASSERT_FALSE(socket_.empty()) << "sway did not start";
    ASSERT_FALSE(wayland_.empty()) << "sway has no Wayland socket";
  }
  void TearDown() override {
    // Clients are stopped before sway, the compositor they are connected to.
    for (pid_t pid : clients_) test::Stop(pid);
    test::Stop(sway_);
  }

  // A copy of the client program under `name`, shown on sway.
  pid_t StartClient(const std::string& name) {
    const fs::path copy = folder_.Path() / name;
    // `ec_` swallows a copy failure, such as the copy already existing.
    fs::copy_file(kClient, copy, ec_);
    // Set in the test's own environment before the client is spawned, so the client connects to
    // this sway.
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("WAYLAND_DISPLAY", wayland_.c_str(), 1);
    const pid_t pid = test::Spawn(copy.c_str(), {});
    clients_.push_back(pid);
    return pid;
  }

  // Runs the loop until the last focus reported is process `pid`, for at most 10 s.
  bool WaitForFocus(int pid) {
    // A 10 s timer is the deadline. It gives false if it fires before the last reported focus
    // belongs to `pid`.
    auto deadline = loop_.CreateTimer();
    bool late = false;
    deadline->SetInterval(10000);
    deadline->SetHandler([&] { late = true; });
    deadline->Start();
    (void)loop_.WaitUntil([&] { return late || (!seen_.empty() && seen_.back().pid == pid); });
    return !late;
  }

  std::string Tree() const {
    std::string out;
    // Dumps sway's window tree, for the failure message only.
    if (FILE* p = popen(("swaymsg -s " + socket_ + " -t get_tree 2>&1").c_str(), "r")) {
      char buffer[4096];
      while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
      (void)pclose(p);
    }
    return out;
  }

  void Focus(pid_t pid) const {
    // Uses sway's `[pid=N]` criteria to focus that client's window; swaymsg must exit with 0.
    const std::string command =
        "swaymsg -s " + socket_ + " '[pid=" + std::to_string(pid) + "] focus' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  test::TempFolder folder_{"qv-sway"};
  fs::path runtime_;
  std::string socket_;
  std::string wayland_;
  std::error_code ec_;
  pid_t sway_ = 0;
  std::vector<pid_t> clients_;
  PollEventLoop loop_;
  std::vector<ForegroundProgram> seen_;
};

TEST_F(SwayFocus, focusEvents_nameTheFocusedClientsExecutable) {
  // The source talks to sway through the IPC socket found in SetUp.
  const auto source = CreateSwayFocusSource(loop_, socket_);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Name(), "sway");
  source->SetFocusHandler([this](const ForegroundProgram& p) { seen_.push_back(p); });
  const pid_t arena = StartClient("arena");
  // A newly mapped window takes the focus by itself, so no Focus call is needed before the first
  // two waits.
  ASSERT_TRUE(WaitForFocus(arena))
      << "the new window's focus was not reported; reports: " << seen_.size() << "; " << Tree();
  const pid_t other = StartClient("other");
  ASSERT_TRUE(WaitForFocus(other));
  EXPECT_EQ(seen_.back().executable, (folder_.Path() / "other").string());

  Focus(arena);
  ASSERT_TRUE(WaitForFocus(arena));
  EXPECT_EQ(seen_.back().executable, (folder_.Path() / "arena").string());
  // The command line's first entry is the copy's path as well.
  EXPECT_EQ(seen_.back().commandLine.front(), (folder_.Path() / "arena").string());
  Focus(other);
  ASSERT_TRUE(WaitForFocus(other));
  EXPECT_EQ(seen_.back().executable, (folder_.Path() / "other").string());
}

}  // namespace
}  // namespace qv::linux_focus
