/*
 * Reports focus changes under KWin by having KWin run a generated script that calls this process
 * back over D-Bus. Start launches a thread with its own GMainContext and a private session-bus
 * connection. That thread registers the callback object, writes, loads and starts the script,
 * publishes the outcome in state_, and then iterates its context until stop_ is set. Each
 * Activated call becomes a ForegroundProgram on the bus thread and is posted to the EventLoop,
 * where the handler held in Shared runs. The destructor clears the handler, then stops and joins
 * the thread, which unloads the script and closes the connection.
 */
#include "platform/linux/kwin_focus_source.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/linux/proc_program.h"

namespace qv::linux_focus {
namespace {

constexpr const char* kKwinName = "org.kde.KWin";
constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
// Applies to each scripting call, so Start can block for up to this long per call while KWin
// answers.
constexpr int kCallTimeoutMs = 3000;

// Declares a single method, Activated, taking a pid (int32) and a window class (string). Register
// uses its first interface.
constexpr const char* kIntrospection = R"(<node>
  <interface name="com.example.qv217r.Focus">
    <method name="Activated">
      <arg name="pid" type="i" direction="in"/>
      <arg name="windowClass" type="s" direction="in"/>
    </method>
  </interface>
</node>)";

// Shared with tasks already posted to the loop: they find no handler once the source is gone.
struct Shared {
  std::function<void(const ForegroundProgram&)> handler;  // the loop's thread only
};

// Passing a null reply type accepts any reply. The result is nullptr on error or timeout, and the
// caller owns a non-null reply.
GVariant* Call(GDBusConnection* bus, const char* method, GVariant* parameters,
               const GVariantType* reply) {
  return g_dbus_connection_call_sync(bus, kKwinName, kScriptingPath, kScriptingInterface, method,
                                     parameters, reply, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                     nullptr, nullptr);
}

class KwinFocusSource final : public FocusSource {
 public:
  KwinFocusSource(EventLoop& loop, std::string scriptPath)
      : loop_(loop), scriptPath_(std::move(scriptPath)), context_(g_main_context_new()) {}

  // Clearing the handler first makes tasks still queued do nothing. The wakeup lets a blocking
  // iteration return so that Run sees stop_. The context is released only after the join, because
  // the thread uses it until then.
  ~KwinFocusSource() override {
    shared_->handler = nullptr;
    stop_ = true;
    g_main_context_wakeup(context_);
    if (thread_.joinable()) thread_.join();
    g_main_context_unref(context_);
  }
  KwinFocusSource(const KwinFocusSource&) = delete;
  KwinFocusSource& operator=(const KwinFocusSource&) = delete;

  // Starts the bus thread and waits until KWin took the script or refused it.
  [[nodiscard]] bool Start() {
    // Polls every millisecond until Run stores a nonzero state, which it always does once. If it
    // stores -1, Run has already ended, so the later join does not block.
    thread_ = std::thread([this] { Run(); });
    while (state_.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return state_.load() > 0;
  }

  std::string_view Name() const override { return "kwin"; }
  void SetFocusHandler(std::function<void(const ForegroundProgram&)> handler) override {
    shared_->handler = std::move(handler);
  }
  std::string ResolvePath(const std::string& path) const override { return ResolveLinks(path); }

 private:
  // The context is pushed before connecting and registering, so the connection and the object's
  // callbacks dispatch on this thread's iterations only.
  void Run() {
    g_main_context_push_thread_default(context_);
    GDBusConnection* bus = Connect();
    guint object = bus != nullptr ? Register(bus) : 0;
    const bool loaded = object != 0 && LoadScript(bus);
    state_.store(loaded ? 1 : -1);
    while (loaded && !stop_) g_main_context_iteration(context_, TRUE);
    if (loaded) {
      // A script left behind would call a program that is gone.
      if (GVariant* r = Call(bus, "unloadScript", g_variant_new("(s)", kKwinScriptName), nullptr)) {
        g_variant_unref(r);
      }
    }
    // Unregistering before the connection closes ensures OnCall is not reached with this object
    // once Run returns.
    if (object != 0) g_dbus_connection_unregister_object(bus, object);
    if (bus != nullptr) {
      (void)g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context_);
  }

  // A private connection, so nothing else in the process shares its dispatching.
  static GDBusConnection* Connect() {
    // Authenticates as a client and registers with the message bus, so the connection gets the
    // unique name that the script calls back. Exit-on-close is off so that a closed bus never ends
    // the process.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (address == nullptr) return nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
  }

  guint Register(GDBusConnection* bus) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    if (node == nullptr) return 0;
    // The vtable is static because GDBus keeps the pointer for as long as the object is
    // registered. The this pointer goes in as user data.
    static const GDBusInterfaceVTable vtable = {&KwinFocusSource::OnCall, nullptr, nullptr, {}};
    const guint id = g_dbus_connection_register_object(bus, kFocusObjectPath, node->interfaces[0],
                                                       &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    return id;
  }

  // The file is written with this connection's unique name and closed at the end of the block
  // before KWin reads it. A failed stale unload is ignored. A negative script id means KWin
  // refused the script, and "start" runs the loaded scripts.
  bool LoadScript(GDBusConnection* bus) {
    {
      std::ofstream file(scriptPath_, std::ios::trunc);
      file << KwinFocusScript(g_dbus_connection_get_unique_name(bus));
      if (!file) return false;
    }
    // One of an earlier run that ended without unloading it would keep the name.
    if (GVariant* r = Call(bus, "unloadScript", g_variant_new("(s)", kKwinScriptName), nullptr)) {
      g_variant_unref(r);
    }
    GVariant* id =
        Call(bus, "loadScript", g_variant_new("(ss)", scriptPath_.c_str(), kKwinScriptName),
             G_VARIANT_TYPE("(i)"));
    if (id == nullptr) return false;
    gint32 number = -1;
    g_variant_get(id, "(i)", &number);
    g_variant_unref(id);
    if (number < 0) return false;
    GVariant* started = Call(bus, "start", nullptr, nullptr);
    if (started == nullptr) return false;
    g_variant_unref(started);
    return true;
  }

  // Replies empty to every call, even an unknown method or wrong signature, so the caller never
  // waits. The "&s" string borrows from parameters and is copied by Report.
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer self) {
    if (g_strcmp0(method, "Activated") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(is)"))) {
      gint32 pid = 0;
      const gchar* windowClass = nullptr;
      g_variant_get(parameters, "(i&s)", &pid, &windowClass);
      static_cast<KwinFocusSource*>(self)->Report(pid, windowClass);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // DescribeProcess runs on the bus thread, and only its result is posted. The weak pointer makes
  // a task that runs after the source is gone do nothing.
  void Report(int pid, const std::string& windowClass) {
    ForegroundProgram program = DescribeProcess(pid, windowClass);
    loop_.Post([weak = std::weak_ptr<Shared>(shared_), program = std::move(program)] {
      const auto shared = weak.lock();
      if (shared && shared->handler) shared->handler(program);
    });
  }

  EventLoop& loop_;
  std::string scriptPath_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  GMainContext* context_;
  // Stays 0 until Run has tried to load the script.
  std::atomic<int> state_{0};  // 1 running, -1 failed
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// The script reports the current window once when it loads, then on every activation. The null
// check covers the case of no active window, and String() makes the class match the "s" argument.
std::string KwinFocusScript(const std::string& busName) {
  // Plasma 6 names windows "window", Plasma 5 "client".
  return "function report(window) {\n"
         "  if (!window) return;\n"
         "  callDBus(\"" +
         busName + "\", \"" + kFocusObjectPath + "\", \"" + kFocusInterface +
         "\", \"Activated\", window.pid, String(window.resourceClass));\n"
         "}\n"
         "if (workspace.windowActivated) workspace.windowActivated.connect(report);\n"
         "else workspace.clientActivated.connect(report);\n"
         "report(workspace.activeWindow !== undefined ? workspace.activeWindow\n"
         "                                             : workspace.activeClient);\n";
}

// Gives nullptr for an empty folder, or when Start fails; the failed source's destructor then
// joins the thread, which has already finished.
std::unique_ptr<FocusSource> CreateKwinFocusSource(EventLoop& loop,
                                                   const std::string& scriptFolder) {
  if (scriptFolder.empty()) return nullptr;
  auto source = std::make_unique<KwinFocusSource>(loop, scriptFolder + "/qv217r-kwin-focus.js");
  if (!source->Start()) return nullptr;
  return source;
}

}  // namespace qv::linux_focus
