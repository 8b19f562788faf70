/*
 * Watches logind's PrepareForSleep signal over a private system-bus connection, served by a GLib
 * main context that runs on a dedicated thread. It posts the resume handler to the application's
 * loop only when the signal carries false. The constructor starts the thread, which connects,
 * subscribes and iterates the context until stop_ is set. The destructor clears the handler, sets
 * stop_, wakes the context and joins the thread before releasing the context. Posted tasks hold
 * only a weak_ptr to Shared, so any still queued after destruction do nothing.
 */
#include "platform/linux/logind_sleep_monitor.h"

#include <gio/gio.h>

#include <atomic>
#include <thread>
#include <utility>

namespace qv::linux_session {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kManagerPath = "/org/freedesktop/login1";

// What the bus thread hands to the loop's thread. It outlives the monitor for tasks already
// posted, which then find no handler.
struct Shared {
  std::function<void()> resumeHandler;  // touched on the loop's thread only
};

class LogindSleepMonitor final : public SleepMonitor {
 public:
  LogindSleepMonitor(EventLoop& loop, std::function<void(const std::string&)> diagnostic)
      : loop_(loop),
        diagnostic_(std::move(diagnostic)),
        shared_(std::make_shared<Shared>()),
        context_(g_main_context_new()) {
    // Started in the body, after every member including context_ is initialised, since Run uses
    // them at once.
    thread_ = std::thread([this] { Run(); });
  }

  ~LogindSleepMonitor() override {
    shared_->resumeHandler = nullptr;
    stop_ = true;
    // Wakes an iteration blocked in Run so that it sees stop_ and leaves the loop.
    g_main_context_wakeup(context_);
    thread_.join();
    g_main_context_unref(context_);
  }

  LogindSleepMonitor(const LogindSleepMonitor&) = delete;
  LogindSleepMonitor& operator=(const LogindSleepMonitor&) = delete;

  void SetResumeHandler(std::function<void()> handler) override {
    shared_->resumeHandler = std::move(handler);
  }

 private:
  void Run() {
    // Making the context this thread's default lets the connection and its signal callbacks
    // dispatch here rather than on the global default context.
    g_main_context_push_thread_default(context_);
    GDBusConnection* bus = Connect();
    guint subscription = 0;
    if (bus != nullptr) {
      // Only PrepareForSleep from logind's manager object and interface is delivered to OnSignal.
      subscription = g_dbus_connection_signal_subscribe(
          bus, kLogindName, kManagerInterface, "PrepareForSleep", kManagerPath, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, &LogindSleepMonitor::OnSignal, this, nullptr);
    }
    while (!stop_) g_main_context_iteration(context_, TRUE);
    if (bus != nullptr) {
      // Teardown happens on this thread, while the context is still its default, before the
      // context is popped.
      g_dbus_connection_signal_unsubscribe(bus, subscription);
      (void)g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context_);
  }

  // A private connection: whatever else in the process uses the system bus is left alone, and
  // the bus going away does not end the program.
  GDBusConnection* Connect() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    GDBusConnection* bus = nullptr;
    if (address != nullptr) {
      bus = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      g_free(address);
    }
    if (bus == nullptr) {
      // Sent through Report to the loop's thread, since this code runs on the bus thread.
      Report(std::string("no system bus (") + (error != nullptr ? error->message : "unknown") +
             "): the profile is not written again after the system resumes");
      if (error != nullptr) g_error_free(error);
      return nullptr;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
  }

  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer self) {
    // A signal with any other signature is ignored.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean goingToSleep = TRUE;
    g_variant_get(parameters, "(b)", &goingToSleep);
    // Only true, meaning going to sleep, is ignored; false means the machine has resumed.
    if (!goingToSleep) static_cast<LogindSleepMonitor*>(self)->PostResume();
  }

  void PostResume() {
    loop_.Post([weak = std::weak_ptr<Shared>(shared_)] {
      const auto shared = weak.lock();
      if (shared && shared->resumeHandler) shared->resumeHandler();
    });
  }

  void Report(const std::string& line) {
    if (!diagnostic_) return;
    loop_.Post([weak = std::weak_ptr<Shared>(shared_), diagnostic = diagnostic_, line] {
      // The diagnostic is copied into the task and skipped if the monitor is already gone.
      if (weak.lock()) diagnostic(line);
    });
  }

  EventLoop& loop_;
  std::function<void(const std::string&)> diagnostic_;
  std::shared_ptr<Shared> shared_;
  GMainContext* context_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SleepMonitor> CreateLogindSleepMonitor(
    EventLoop& loop, std::function<void(const std::string&)> diagnostic) {
  return std::make_unique<LogindSleepMonitor>(loop, std::move(diagnostic));
}

}  // namespace qv::linux_session
