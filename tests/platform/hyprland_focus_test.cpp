// The Hyprland focus source against a stand-in of Hyprland's two sockets: the event socket
// sends active-window events, the command socket answers "j/clients" with a process that a
// copy of a program in a temporary folder runs.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/hyprland_focus_source.h"
#include "platform/linux/poll_event_loop.h"
#include "platform_qt/desktop_processes.h"
#include "support/temp_folder.h"

namespace qv::linux_focus {
namespace {

namespace fs = std::filesystem;

int Listen(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void Send(int fd, const std::string& text) {
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

class HyprlandFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    events_ = Listen(folder_.Path() / ".socket2.sock");
    commands_ = Listen(folder_.Path() / ".socket.sock");
    ASSERT_GE(events_, 0);
    ASSERT_GE(commands_, 0);
    fs::copy_file("/bin/sleep", folder_.Path() / "arena");
    game_ = test::Spawn((folder_.Path() / "arena").c_str(), {"30"});
    // The child is this program until its exec is done; a loaded machine may report it so.
    std::error_code ec;
    const fs::path exe = "/proc/" + std::to_string(game_) + "/exe";
    for (int i = 0; i < 500 && fs::read_symlink(exe, ec) != folder_.Path() / "arena"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Hyprland answers each command on a connection of its own and closes it.
    answering_ = std::thread([this] {
      for (;;) {
        const int client = accept(commands_, nullptr, nullptr);
        if (client < 0) return;
        char request[64] = {};
        const ssize_t n = read(client, request, sizeof request - 1);
        if (n > 0 && std::string(request) == "j/clients") {
          Send(client, R"([{"address":"0x5a0d2e0","mapped":true,"pid":1,"class":"init"},)"
                       R"({"address":"0x5a1f3c0","pid":)" +
                           std::to_string(game_) + R"(,"class":"arena","title":"Arena"}])");
        }
        close(client);
      }
    });
  }
  void TearDown() override {
    shutdown(commands_, SHUT_RDWR);
    if (answering_.joinable()) answering_.join();
    close(commands_);
    close(events_);
    test::Stop(game_);
  }

  test::TempFolder folder_{"qv-hypr"};
  int events_ = -1;
  int commands_ = -1;
  pid_t game_ = 0;
  std::thread answering_;
  PollEventLoop loop_;
};

TEST_F(HyprlandFocus, activeWindowEvent_namesTheClientsExecutable) {
  const auto source = CreateHyprlandFocusSource(loop_, folder_.Path().string());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Name(), "hyprland");
  std::vector<ForegroundProgram> seen;
  source->SetFocusHandler([&](const ForegroundProgram& p) { seen.push_back(p); });
  const int connection = accept(events_, nullptr, nullptr);
  ASSERT_GE(connection, 0);
  // Other events and an address no client has tell nothing; a focus on no window is a
  // program without process or class (the home profile), as on X11; the event comes in two
  // pieces as a socket may deliver it.
  Send(connection,
       "workspace>>2\nactivewindow>>arena,Arena\nactivewindowv2>>,\nactivewindowv2>>dead\n"
       "activewindowv2>>5A1F");
  Send(connection, "3C0\n");
  auto deadline = loop_.CreateTimer();
  bool late = false;
  deadline->SetInterval(5000);
  deadline->SetHandler([&] { late = true; });
  deadline->Start();
  (void)loop_.WaitUntil([&] { return late || seen.size() >= 2; });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].pid, 0);
  EXPECT_EQ(seen[0].executable, "");
  EXPECT_EQ(seen[0].windowClass, "");
  EXPECT_EQ(seen[1].pid, game_);
  EXPECT_EQ(seen[1].executable, (folder_.Path() / "arena").string());
  EXPECT_EQ(seen[1].windowClass, "arena");
  close(connection);
}

}  // namespace
}  // namespace qv::linux_focus
