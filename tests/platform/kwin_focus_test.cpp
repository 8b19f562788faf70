// The KWin focus source against a stand-in of KWin's scripting interface on a private session
// bus: the stand-in takes the script and, as KWin running it would, calls back with the
// activated window of a process that a copy of a program in a temporary folder runs.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/kwin_focus_source.h"
#include "platform/linux/poll_event_loop.h"
#include "platform_qt/desktop_processes.h"
#include "support/needs.h"
#include "support/temp_folder.h"

namespace qv::linux_focus {
namespace {

namespace fs = std::filesystem;

// Introspection data for the three methods the focus source calls. Registering the object with it
// means GDBus checks each call's argument types before OnCall sees it, so OnCall can read the
// arguments without checking them.
constexpr const char* kScriptingXml = R"(<node>
  <interface name="org.kde.kwin.Scripting">
    <method name="loadScript">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="i" direction="out"/>
    </method>
    <method name="start"/>
    <method name="unloadScript">
      <arg type="s" direction="in"/><arg type="b" direction="out"/>
    </method>
  </interface>
</node>)";

// KWin's scripting, as far as the source uses it; "running" the script is calling back the
// name it names with the window of `pid`.
class FakeKwinScripting {
 public:
  // `loadAnswer` is loadScript's answer: KWin's script number, -1 when it refuses the script.
  explicit FakeKwinScripting(int pid, int loadAnswer = 0) : pid_(pid), loadAnswer_(loadAnswer) {
    // Set to 0 while the thread sets up, 1 once it owns the name and is about to run its loop, and
    // -1 when it could not. The constructor spins until the value is nonzero, so Ready() is
    // settled before the constructor returns, and the thread never touches this stack variable
    // after storing it.
    std::atomic<int> started{0};
    thread_ = std::thread([this, &started] { Run(started); });
    while (started.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ready_ = started.load() > 0;
  }
  // The loop runs on the other thread, so quitting it is handed to that thread's own context. When
  // setup failed, loop_ stays null and Run has already returned, so joining is all that is left.
  ~FakeKwinScripting() {
    if (loop_ != nullptr) {
      g_main_context_invoke(
          context_,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    // Join waits for Run to drop its bus reference and unref the context it created.
    thread_.join();
  }
  FakeKwinScripting(const FakeKwinScripting&) = delete;
  FakeKwinScripting& operator=(const FakeKwinScripting&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  // Calls and Script read under mutex_ because OnCall writes these fields on the bus thread.
  [[nodiscard]] std::vector<std::string> Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
  }
  [[nodiscard]] std::string Script() const {
    const std::lock_guard lock(mutex_);
    return script_;
  }

 private:
  // A fresh context is pushed as this thread's default before the object is registered, so GDBus
  // dispatches OnCall on this thread and loop, away from the test's PollEventLoop.
  void Run(std::atomic<int>& started) {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kScriptingXml, nullptr);
    // Static because GDBus keeps the pointer for as long as the object is registered; only method
    // calls are handled, with no properties.
    static const GDBusInterfaceVTable vtable = {&FakeKwinScripting::OnCall, nullptr, nullptr, {}};
    GVariant* owned = nullptr;
    if (bus != nullptr && node != nullptr &&
        g_dbus_connection_register_object(bus, "/Scripting", node->interfaces[0], &vtable, this,
                                          nullptr, nullptr) != 0) {
      // RequestName with flag 4 (do not queue) answers 1 only when this connection became the
      // primary owner of the name. Any other answer, or a failed call, leaves result at 0 and the
      // thread reports -1.
      owned = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.kde.KWin", 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    }
    if (node != nullptr) g_dbus_node_info_unref(node);
    guint32 result = 0;
    if (owned != nullptr) {
      g_variant_get(owned, "(u)", &result);
      g_variant_unref(owned);
    }
    // bus_ and loop_ are set before started becomes 1, so the constructor and the destructor both
    // see them once Ready is known.
    if (result == 1) {
      bus_ = bus;
      loop_ = g_main_loop_new(context_, FALSE);
      started.store(1);
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    } else {
      started.store(-1);
    }
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  // Each call is first recorded by its method name, then its plugin argument is appended to that
  // same entry, giving entries such as "loadScript <plugin>". Any method other than loadScript and
  // start is handled as unloadScript and answers true.
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* self = static_cast<FakeKwinScripting*>(data);
    const std::string name = method;
    {
      const std::lock_guard lock(self->mutex_);
      self->calls_.push_back(name);
    }
    if (name == "loadScript") {
      const gchar* path = nullptr;
      const gchar* plugin = nullptr;
      g_variant_get(parameters, "(&s&s)", &path, &plugin);
      // The script is read from the path while the call is served, so Script() holds exactly what
      // the source had written by then.
      std::ifstream in(path);
      const std::lock_guard lock(self->mutex_);
      self->script_.assign(std::istreambuf_iterator<char>(in), {});
      // back() is the entry pushed above; the lock was let go in between, but only this thread
      // ever pushes.
      self->calls_.back() += std::string(" ") + plugin;
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", self->loadAnswer_));
    } else if (name == "start") {
      self->RunScript();
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      const gchar* plugin = nullptr;
      g_variant_get(parameters, "(&s)", &plugin);
      const std::lock_guard lock(self->mutex_);
      self->calls_.back() += std::string(" ") + plugin;
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", TRUE));
    }
  }

  // The script's callDBus: its first argument is the name to call back.
  void RunScript() {
    std::string script;
    {
      const std::lock_guard lock(mutex_);
      script = script_;
    }
    // Takes the text between the first `callDBus("` and the next quote as the bus name to call.
    // For example, a script containing `callDBus("abc", ...)` gives the target abc; a script
    // without it leads to no call.
    const std::string call = "callDBus(\"";
    const auto at = script.find(call);
    if (at == std::string::npos) return;
    const std::string target =
        script.substr(at + call.size(), script.find('"', at + call.size()) - at - call.size());
    // Asynchronous with no callback, so start's reply does not wait for Activated. It reports the
    // constructor's pid with "arena" as the window class.
    g_dbus_connection_call(bus_, target.c_str(), kFocusObjectPath, kFocusInterface, "Activated",
                           g_variant_new("(is)", pid_, "arena"), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           2000, nullptr, nullptr, nullptr);
  }

  int pid_;
  int loadAnswer_;
  // Guards calls_ and script_, which the bus thread writes and the test thread reads.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::string script_;
  GDBusConnection* bus_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  bool ready_ = false;
  std::thread thread_;
};

// A copy of sleep named arena in the temporary folder gives the process an executable path and
// name the test can check. The 5-second timer ends the wait if no window is ever reported.
TEST(KwinFocus, script_reportsTheActivatedWindowAndIsUnloadedAtTheEnd) {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) QV_NEEDS("no session bus");
  test::TempFolder folder("qv-kwin");
  fs::copy_file("/bin/sleep", folder.Path() / "arena");
  const pid_t game = test::Spawn((folder.Path() / "arena").c_str(), {"30"});
  FakeKwinScripting kwin(game);
  ASSERT_TRUE(kwin.Ready());
  PollEventLoop loop;
  std::vector<ForegroundProgram> seen;
  {
    const auto source = CreateKwinFocusSource(loop, folder.Path().string());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Name(), "kwin");
    source->SetFocusHandler([&](const ForegroundProgram& p) { seen.push_back(p); });
    auto deadline = loop.CreateTimer();
    bool late = false;
    deadline->SetInterval(5000);
    deadline->SetHandler([&] { late = true; });
    deadline->Start();
    (void)loop.WaitUntil([&] { return late || !seen.empty(); });
  }
  // The process is stopped before any ASSERT can return early and leave it running.
  test::Stop(game);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].pid, game);
  EXPECT_EQ(seen[0].executable, (folder.Path() / "arena").string());
  EXPECT_EQ(seen[0].windowClass, "arena");
  EXPECT_NE(kwin.Script().find("workspace.windowActivated"), std::string::npos);
  // The source unloads any script left under its name before loading its own, and unloads it again
  // when it is destroyed.
  const std::vector<std::string> expected = {std::string("unloadScript ") + kKwinScriptName,
                                             std::string("loadScript ") + kKwinScriptName, "start",
                                             std::string("unloadScript ") + kKwinScriptName};
  EXPECT_EQ(kwin.Calls(), expected);
}

// KWin that refuses the script, or no KWin on the bus at all: no source, and nothing started.
TEST(KwinFocus, refusedScriptOrNoKwin_givesNoSource) {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) QV_NEEDS("no session bus");
  test::TempFolder folder("qv-kwin");
  PollEventLoop loop;
  {
    // Answers loadScript with -1; no window is ever reported, so the own pid is enough here.
    FakeKwinScripting kwin(::getpid(), -1);
    ASSERT_TRUE(kwin.Ready());
    EXPECT_EQ(CreateKwinFocusSource(loop, folder.Path().string()), nullptr);
    // No start follows the refused load.
    const std::vector<std::string> expected = {std::string("unloadScript ") + kKwinScriptName,
                                               std::string("loadScript ") + kKwinScriptName};
    EXPECT_EQ(kwin.Calls(), expected);
  }
  // Once the object is destroyed, nothing owns the name on the bus, so creation fails again; with
  // an empty folder path it fails too.
  EXPECT_EQ(CreateKwinFocusSource(loop, folder.Path().string()), nullptr);
  EXPECT_EQ(CreateKwinFocusSource(loop, ""), nullptr);
}

}  // namespace
}  // namespace qv::linux_focus
