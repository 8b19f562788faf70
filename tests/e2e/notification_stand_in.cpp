// A stand-in desktop notification server for end-to-end tests: owns
// org.freedesktop.Notifications on the session bus, answers as a server would and prints one
// line per notification, "notify SUMMARY | BODY", on its standard output. "ready" comes first,
// once the name is owned.

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The well-known name owned in main; if it cannot be had, or is lost later, the lost-name callback
// ends the process with status 1.
constexpr const char* kService = "org.freedesktop.Notifications";

// Only the first interface of this node is registered. GDBus checks incoming calls against these
// signatures before HandleCall runs, so Notify's children 3 and 4 are always strings.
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

// Pre-incremented in Notify, so the first notification gets id 1 and id 0 is never returned.
guint32 lastId = 0;

void HandleCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const std::string_view name(method);
  if (name == "Notify") {
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    // Children 0 to 2 are app name, replaced id and icon, so 3 and 4 are summary and body. "&s"
    // borrows each string from parameters instead of copying it.
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    std::printf("notify %s | %s\n", summary, body);
    // Flushed at once because stdout to a pipe is block-buffered, and the test reads each line as
    // it is printed.
    std::fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++lastId));
  } else if (name == "GetCapabilities") {
    // Null-terminated, as the "^as" format requires.
    const gchar* capabilities[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "stand-in", "qv217r tests", "1", "1.2"));
  } else {
    // CloseNotification lands here; a null value answers with an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

const GDBusInterfaceVTable kVTable = {HandleCall, nullptr, nullptr, {}};

}  // namespace

int main() {
  // Parse errors are not collected. The node info lives for the whole run as the user data of the
  // bus-acquired callback.
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The bus-acquired callback registers the object before the name-acquired one prints "ready", so
  // callers never reach the name before the object exists.
  g_bus_own_name(
      G_BUS_TYPE_SESSION, kService, G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection* connection, const gchar*, gpointer data) {
        auto* info = static_cast<GDBusNodeInfo*>(data);
        g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                          info->interfaces[0], &kVTable, nullptr, nullptr, nullptr);
      },
      [](GDBusConnection*, const gchar*, gpointer) {
        std::printf("ready\n");
        std::fflush(stdout);
      },
      [](GDBusConnection*, const gchar*, gpointer) {
        std::fprintf(stderr, "the notification service name is taken or the bus is gone\n");
        std::exit(1);
      },
      node, nullptr);
  // Runs until the process is killed or a lost name calls exit.
  g_main_loop_run(loop);
  return 0;
}
