/*
 * Serves fake KWin input-device objects and listens for notifyChange over its own session bus
 * connection, on a thread running its own GLib main loop. The constructor fills the registrations,
 * starts Run and blocks until Run reports success or failure. Property reads and writes and the
 * signal arrive as static callbacks on that thread. They find their device through the
 * Registration passed as user data and share devices_ and notifications_ with the test thread
 * under mutex_.
 */
#include "fake_kwin.h"

#include <chrono>

namespace qv::linux_pointer::testing {
namespace {

// The manager interface comes first and the device interface second; Register picks them by index
// 0 and 1.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.KWin.InputDeviceManager">
    <property name="devicesSysNames" type="as" access="read"/>
  </interface>
  <interface name="org.kde.KWin.InputDevice">
    <property name="pointer" type="b" access="read"/>
    <property name="touchpad" type="b" access="read"/>
    <property name="pointerAcceleration" type="d" access="readwrite"/>
    <property name="pointerAccelerationProfileFlat" type="b" access="readwrite"/>
  </interface>
</node>)";

// The largest size_t cannot be a device index, so it marks the manager's registration.
constexpr std::size_t kManager = static_cast<std::size_t>(-1);

}  // namespace

FakeKwin::FakeKwin(std::vector<FakeInputDevice> devices) : devices_(std::move(devices)) {
  // registrations_ is filled before the thread starts and is not resized in the shown code
  // afterwards, so the element addresses given to the bus as user data do not move.
  registrations_.push_back({this, kManager});
  for (std::size_t i = 0; i < devices_.size(); ++i) registrations_.push_back({this, i});
  // Stays 0 while Run starts, then becomes 1 on success or -1 on failure. Run stores into it once
  // and does not touch it again, so this local can go out of scope after the wait.
  std::atomic<int> started{0};
  thread_ = std::thread([this, &started] { Run(started); });
  while (started.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ready_ = started.load() > 0;
}

FakeKwin::~FakeKwin() {
  // loop_ is null when Run failed. The quit is posted into the loop's own context so that it runs
  // on the loop thread.
  if (loop_ != nullptr) {
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
  }
  thread_.join();
}

void FakeKwin::Run(std::atomic<int>& started) {
  // Making its context the thread default ties the connection's callbacks to this thread's loop
  // rather than to the global default context.
  context_ = g_main_context_new();
  g_main_context_push_thread_default(context_);
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // A separate connection, not the shared bus one, so the fake owns the name on a connection of
  // its own. The message-bus flag makes it register with the bus before it is used.
  GDBusConnection* connection =
      address == nullptr
          ? nullptr
          : g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
  g_free(address);
  GVariant* owned = nullptr;
  if (connection != nullptr) {
    // Objects are registered before the name is requested, so calls arriving right after ownership
    // find them.
    Register(connection);
    owned = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.kde.KWin", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  }
  guint32 result = 0;
  if (owned != nullptr) {
    g_variant_get(owned, "(u)", &result);
    g_variant_unref(owned);
  }
  // Without an address, a connection or a reply, result stays 0 and this branch is taken too.
  if (result != 1) {  // not the primary owner
    if (connection != nullptr) g_object_unref(connection);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
    started.store(-1);
    return;
  }
  // loop_ is set before started reads 1, so the destructor sees it once the constructor returns.
  loop_ = g_main_loop_new(context_, FALSE);
  started.store(1);
  g_main_loop_run(loop_);
  g_main_loop_unref(loop_);
  // Runs only after the destructor's quit has stopped the loop.
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

void FakeKwin::Register(GDBusConnection* connection) {
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // No method handler, because only properties are served.
  static const GDBusInterfaceVTable vtable = {
      nullptr, &FakeKwin::GetProperty, &FakeKwin::SetProperty, {}};
  for (Registration& r : registrations_) {
    const bool manager = r.device == kManager;
    // Each device is served at the manager path followed by its sysName.
    const std::string path = manager ? "/org/kde/KWin/InputDevice"
                                     : "/org/kde/KWin/InputDevice/" + devices_[r.device].sysName;
    (void)g_dbus_connection_register_object(
        connection, path.c_str(), info->interfaces[manager ? 0 : 1], &vtable, &r, nullptr, nullptr);
  }
  g_dbus_node_info_unref(info);
  // Takes notifyChange on /KGlobalSettings from any sender.
  g_dbus_connection_signal_subscribe(connection, nullptr, "org.kde.KGlobalSettings", "notifyChange",
                                     "/KGlobalSettings", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     &FakeKwin::OnNotify, this, nullptr);
}

GVariant* FakeKwin::GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* name, GError**, gpointer data) {
  const auto* r = static_cast<Registration*>(data);
  const std::lock_guard lock(r->owner->mutex_);
  const std::string property = name;
  // The manager answers every property name with the list of sysNames.
  if (r->device == kManager) {
    GVariantBuilder names;
    g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
    for (const FakeInputDevice& d : r->owner->devices_) {
      g_variant_builder_add(&names, "s", d.sysName.c_str());
    }
    return g_variant_builder_end(&names);
  }
  const FakeInputDevice& d = r->owner->devices_[r->device];
  if (property == "pointer") return g_variant_new_boolean(d.pointer);
  if (property == "touchpad") return g_variant_new_boolean(d.touchpad);
  if (property == "pointerAcceleration") return g_variant_new_double(d.pointerAcceleration);
  // Any device property other than the three above is answered with profileFlat.
  return g_variant_new_boolean(d.profileFlat);
}

gboolean FakeKwin::SetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* name, GVariant* value, GError**, gpointer data) {
  const auto* r = static_cast<Registration*>(data);
  const std::lock_guard lock(r->owner->mutex_);
  FakeInputDevice& d = r->owner->devices_[r->device];
  const std::string property = name;
  if (property == "pointerAcceleration") d.pointerAcceleration = g_variant_get_double(value);
  if (property == "pointerAccelerationProfileFlat") {
    d.profileFlat = g_variant_get_boolean(value) != FALSE;
  }
  // Counts every set call on the device, whichever property it names.
  ++d.writes;
  return TRUE;
}

void FakeKwin::OnNotify(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
  auto* self = static_cast<FakeKwin*>(data);
  gint32 type = 0;
  gint32 category = 0;
  // A notifyChange with other argument types is ignored.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"))) return;
  g_variant_get(parameters, "(ii)", &type, &category);
  const std::lock_guard lock(self->mutex_);
  self->notifications_.emplace_back(type, category);
}

// Returns a copy under the lock; an unknown name gives a default device with an empty sysName.
FakeInputDevice FakeKwin::Device(const std::string& sysName) const {
  const std::lock_guard lock(mutex_);
  for (const FakeInputDevice& d : devices_) {
    if (d.sysName == sysName) return d;
  }
  return {};
}

std::vector<std::pair<int, int>> FakeKwin::Notifications() const {
  const std::lock_guard lock(mutex_);
  return notifications_;
}

bool FakeKwin::WaitForNotifications(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Polls every 5 ms, copying the list under the lock each time, and gives up after two seconds.
  while (Notifications().size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace qv::linux_pointer::testing
