// The KWin focus source inside a real KWin (kwin_session.sh starts kwin_wayland with its virtual
// output and XWayland): KWin takes and runs the script, an X11 window and a native Wayland
// window that take the focus are reported with their process (copies of the clients in a
// temporary folder, so the executable is known), and the script is gone from KWin once the
// source ends. Run with --x11-client, this program is that X11 window (with _NET_WM_PID, which
// KWin takes the process from).

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/linux/kwin_focus_source.h"
#include "platform/linux/poll_event_loop.h"
#include "platform_qt/desktop_processes.h"
#include "support/needs.h"
#include "support/temp_folder.h"
#include "x11_focus_client.h"

namespace qv::linux_focus {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWaylandClient = "/usr/bin/weston-simple-shm";

// Whether KWin has a script of that name loaded; none when KWin does not answer.
std::optional<bool> ScriptLoaded() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return std::nullopt;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "isScriptLoaded",
      g_variant_new("(s)", kKwinScriptName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 3000,
      nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return std::nullopt;
  gboolean loaded = FALSE;
  g_variant_get(reply, "(b)", &loaded);
  g_variant_unref(reply);
  return loaded != FALSE;
}

class KwinReal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("WAYLAND_DISPLAY") == nullptr || std::getenv("DISPLAY") == nullptr) {
      QV_NEEDS("no KWin session: run through tests/e2e/kwin_session.sh");
    }
    if (!fs::exists(kWaylandClient)) QV_NEEDS(std::string(kWaylandClient) + " missing");
  }

  // Processes events until a report names `pid`, for up to 20 s; the report.
  std::optional<ForegroundProgram> WaitForPid(pid_t pid) {
    const auto found = [&]() -> std::optional<ForegroundProgram> {
      for (const ForegroundProgram& p : seen_) {
        if (p.pid == pid) return p;
      }
      return std::nullopt;
    };
    auto deadline = loop_.CreateTimer();
    bool late = false;
    deadline->SetInterval(20000);
    deadline->SetHandler([&] { late = true; });
    deadline->Start();
    (void)loop_.WaitUntil([&] { return late || found().has_value(); });
    return found();
  }

  test::TempFolder folder_{"qv-kwin-real"};
  PollEventLoop loop_;
  std::vector<ForegroundProgram> seen_;
};

TEST_F(KwinReal, script_reportsX11AndWaylandWindowsWithTheirProcess_andIsUnloadedAtTheEnd) {
  const fs::path x11 = folder_.Path() / "arena-x11";
  const fs::path wayland = folder_.Path() / "arena-wayland";
  fs::copy_file("/proc/self/exe", x11);
  fs::copy_file(kWaylandClient, wayland);
  auto source = CreateKwinFocusSource(loop_, folder_.Path().string());
  ASSERT_NE(source, nullptr) << "KWin did not take the script";
  EXPECT_EQ(ScriptLoaded(), std::optional<bool>(true));
  source->SetFocusHandler([&](const ForegroundProgram& p) { seen_.push_back(p); });

  const pid_t x11Pid = test::Spawn(x11.c_str(), {"--x11-client"});
  const auto x11Seen = WaitForPid(x11Pid);
  const pid_t waylandPid = test::Spawn(wayland.c_str(), {});
  const auto waylandSeen = WaitForPid(waylandPid);
  source.reset();
  const auto loadedAfter = ScriptLoaded();
  test::Stop(waylandPid);
  test::Stop(x11Pid);

  std::string reports;
  for (const ForegroundProgram& p : seen_) {
    reports += std::to_string(p.pid) + " " + p.executable + " " + p.windowClass + "\n";
  }
  ASSERT_TRUE(x11Seen.has_value()) << "the X11 window was not reported; reports:\n" << reports;
  EXPECT_EQ(x11Seen->executable, x11.string());
  EXPECT_EQ(x11Seen->windowClass, "arena");
  ASSERT_TRUE(waylandSeen.has_value()) << "the Wayland window was not reported; reports:\n"
                                       << reports;
  EXPECT_EQ(waylandSeen->executable, wayland.string());
  EXPECT_EQ(loadedAfter, std::optional<bool>(false)) << "the script is still loaded";
}

}  // namespace
}  // namespace qv::linux_focus

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--x11-client") == 0) {
    return qv::test::RunX11FocusClient();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
