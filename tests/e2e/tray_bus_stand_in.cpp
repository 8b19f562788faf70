// Stand-ins for the desktop's tray host and notification server on a private session bus, for
// end-to-end tests. As org.kde.StatusNotifierWatcher it reports a host and prints
// "item SERVICE" for each icon registered (the icon's hint is then a property of that service);
// as org.freedesktop.Notifications it answers as a server would and prints
// "notify SUMMARY | BODY" for each notification. "ready" comes first, once both names are owned.

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// Methods go to HandleWatcherCall and property reads to WatcherProperty; nothing is writable.
constexpr const char* kWatcherIntrospection = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  </interface>
</node>)";

// Notify's eight arguments in the notification specification's order; HandleCall reads summary and
// body by position.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// Pre-incremented per Notify, so ids start at 1.
guint32 lastId = 0;

void HandleCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const std::string_view name(method);
  if (name == "Notify") {
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    // Arguments 3 and 4 are summary and body, borrowed from parameters by "&s".
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    std::printf("notify %s | %s\n", summary, body);
    // Flushed so the test sees each line as soon as it is printed, not when a pipe buffer fills.
    std::fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++lastId));
  } else if (name == "GetCapabilities") {
    const gchar* capabilities[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "stand-in", "qv217r tests", "1", "1.2"));
  } else {
    // CloseNotification gets an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

const GDBusInterfaceVTable kVTable = {HandleCall, nullptr, nullptr, {}};

// RegisterStatusNotifierHost also ends up here, and only gets the empty reply.
void HandleWatcherCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer) {
  if (std::string_view(method) == "RegisterStatusNotifierItem") {
    const gchar* service = nullptr;
    // The argument is either a bus name or an object path; the check below tells them apart by a
    // leading '/'.
    g_variant_get_child(parameters, 0, "&s", &service);
    // An item may name itself by path only; its bus name is then the caller's.
    std::printf("item %s\n", service != nullptr && service[0] != '/' ? service : sender);
    std::fflush(stdout);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* WatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* name, GError**, gpointer) {
  const std::string_view property(name);
  // Reports a host whether or not one has registered.
  if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
  if (property == "ProtocolVersion") return g_variant_new_int32(0);
  // The only other property is RegisteredStatusNotifierItems. Items are printed but not kept, so
  // it is always an empty list.
  return g_variant_new_strv(nullptr, 0);
}

const GDBusInterfaceVTable kWatcherVTable = {HandleWatcherCall, WatcherProperty, nullptr, {}};

// Counts names acquired across both g_bus_own_name calls. Both callbacks are dispatched on the
// main loop of this one thread.
int owned = 0;

void Owned(GDBusConnection*, const gchar*, gpointer) {
  // "ready" comes with the second acquisition, whichever name arrives first. A lost name exits, so
  // the count never drops.
  if (++owned < 2) return;
  std::printf("ready\n");
  std::fflush(stdout);
}

void Lost(GDBusConnection*, const gchar* name, gpointer) {
  // The callback gets the lost name, so the message says which of the two failed.
  std::fprintf(stderr, "%s is taken or the bus is gone\n", name);
  std::exit(1);
}

}  // namespace

int main() {
  // Both nodes are parsed with errors ignored, and kept for the whole run as callback data.
  GDBusNodeInfo* notifications = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  GDBusNodeInfo* watcher = g_dbus_node_info_new_for_xml(kWatcherIntrospection, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Each name registers its own interface at its own path in its bus-acquired callback, and shares
  // Owned and Lost.
  g_bus_own_name(
      G_BUS_TYPE_SESSION, kService, G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection* connection, const gchar*, gpointer data) {
        auto* info = static_cast<GDBusNodeInfo*>(data);
        g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                          info->interfaces[0], &kVTable, nullptr, nullptr, nullptr);
      },
      Owned, Lost, notifications, nullptr);
  g_bus_own_name(
      G_BUS_TYPE_SESSION, kWatcher, G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection* connection, const gchar*, gpointer data) {
        auto* info = static_cast<GDBusNodeInfo*>(data);
        g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", info->interfaces[0],
                                          &kWatcherVTable, nullptr, nullptr, nullptr);
      },
      Owned, Lost, watcher, nullptr);
  // Serves both names until killed or until Lost exits.
  g_main_loop_run(loop);
  return 0;
}
