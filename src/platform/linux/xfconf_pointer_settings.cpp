/*
 * Reads and writes Xfce's pointer settings through synchronous GetProperty, SetProperty and
 * GetAllProperties calls to the xfconf service on the session bus, each waiting up to
 * kCallTimeoutMs. The factory opens the bus, checks that the service is running or can be
 * activated, and hands its bus reference to the backend, which releases it on destruction. At
 * construction the backend merges the devices already stored in the pointers channel into the
 * given list, so speed and profile writes also reach devices that are not plugged in now.
 * Per-device readings are folded into one reading by ReadingOfDevices, and a property nobody has
 * set reads as the desktop default rather than as a failure.
 */
#include "platform/linux/xfconf_pointer_settings.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/pointer_units.h"
#include "platform/linux/device_readings.h"

namespace qv::linux_pointer {
namespace {

constexpr const char* kService = "org.xfce.Xfconf";
constexpr const char* kPath = "/org/xfce/Xfconf";
constexpr const char* kInterface = "org.xfce.Xfconf";
constexpr const char* kPointersChannel = "pointers";
constexpr const char* kXsettingsChannel = "xsettings";
constexpr const char* kDoubleClickProperty = "/Net/DoubleClickTime";
constexpr const char* kSpeedLeaf = "/Properties/libinput_Accel_Speed";
constexpr const char* kProfileLeaf = "/Properties/libinput_Accel_Profile_Enabled";
constexpr int kCallTimeoutMs = 2000;

// What xfsettingsd and the toolkits use while a property is unset.
constexpr double kDefaultSpeed = 0.0;
constexpr bool kDefaultAcceleration = true;
constexpr int kDefaultDoubleClickMs = 400;

// Releases the one GVariant reference held by a VariantPtr; unique_ptr calls it only for non-null
// pointers.
struct VariantDeleter {
  void operator()(GVariant* v) const {
    if (v != nullptr) g_variant_unref(v);
  }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// Found means the value came back. Unset means the service answered that the channel or property
// does not exist, which readers turn into the default. Failed covers every other error, including
// a timeout or no reply.
enum class Lookup { Found, Unset, Failed };

class XfconfPointerSettings final : public PointerSettingsBackend {
 public:
  // Takes over the caller's reference to `bus`; AddChannelDevices runs here, so every later Get
  // and Set walks the merged device list.
  XfconfPointerSettings(GDBusConnection* bus, std::vector<XfconfPointer> pointers)
      : bus_(bus), pointers_(std::move(pointers)) {
    AddChannelDevices();
  }
  ~XfconfPointerSettings() override { g_object_unref(bus_); }
  XfconfPointerSettings(const XfconfPointerSettings&) = delete;
  XfconfPointerSettings& operator=(const XfconfPointerSettings&) = delete;

  std::string_view Name() const override { return "xfconf"; }

  // Reads each device's profile flags. An unset property counts as the default (on), and a failed
  // lookup counts as an unknown device; only the on/off part is filled and both thresholds stay
  // zero.
  PointerReading<MouseAcceleration> GetAcceleration() override {
    std::vector<std::optional<bool>> values;
    for (const XfconfPointer& p : pointers_) {
      VariantPtr value;
      const Lookup found = Get(kPointersChannel, "/" + p.name + kProfileLeaf, value);
      if (found == Lookup::Found) {
        values.push_back(AccelerationFromProfileFlags(IntArray(value.get())));
      } else {
        values.push_back(found == Lookup::Unset ? std::optional(kDefaultAcceleration)
                                                : std::nullopt);
      }
    }
    const PointerReading<bool> on = ReadingOfDevices(values);
    // A status other than Ok is passed on with a zeroed value.
    if (!on.Ok()) return {on.status, {}, false};
    return PointerReading<MouseAcceleration>::Of({0, 0, on.value ? 1 : 0}, on.mixed);
  }
  bool SetAcceleration(const MouseAcceleration& value) override {
    // Builds the full flag list once, and each device gets only as many leading flags as its
    // driver has: a device with profileFlags 2 gets all[0] and all[1] even when `all` is longer.
    const AccelProfileFlags all = AccelProfileFlagsFor(value.acceleration != 0);
    return ForEachPointer([&](const XfconfPointer& p) {
      GVariantBuilder items;
      // The property is stored as an array of variants, each boxing one int32 (type av), which is
      // the shape IntArray reads back.
      g_variant_builder_init(&items, G_VARIANT_TYPE("av"));
      for (std::size_t i = 0; i < std::min(p.profileFlags, all.size()); ++i) {
        g_variant_builder_add(&items, "v", g_variant_new_int32(all[i]));
      }
      // g_variant_builder_end returns a floating value, and Set consumes its reference.
      return Set(kPointersChannel, "/" + p.name + kProfileLeaf, g_variant_builder_end(&items));
    });
  }

  // An unset speed is the desktop default 0.0 converted to profile units; a value that is present
  // but not a double counts as that device failing.
  PointerReading<int> GetSpeed() override {
    std::vector<std::optional<int>> values;
    for (const XfconfPointer& p : pointers_) {
      VariantPtr value;
      const Lookup found = Get(kPointersChannel, "/" + p.name + kSpeedLeaf, value);
      if (found == Lookup::Unset) {
        values.push_back(PointerSpeedFromDesktopSpeed(kDefaultSpeed));
      } else if (found == Lookup::Found &&
                 g_variant_is_of_type(value.get(), G_VARIANT_TYPE_DOUBLE)) {
        values.push_back(PointerSpeedFromDesktopSpeed(g_variant_get_double(value.get())));
      } else {
        values.push_back(std::nullopt);
      }
    }
    return ReadingOfDevices(values);
  }
  bool SetSpeed(int speed) override {
    const double desktop = DesktopSpeedFromPointerSpeed(speed);
    return ForEachPointer([&](const XfconfPointer& p) {
      return Set(kPointersChannel, "/" + p.name + kSpeedLeaf, g_variant_new_double(desktop));
    });
  }

  // Unlike speed and acceleration, this is one xsettings property for the whole session rather
  // than one per device; a value that is not int32 is a failed read.
  PointerReading<int> GetDoubleClickTime() override {
    VariantPtr value;
    const Lookup found = Get(kXsettingsChannel, kDoubleClickProperty, value);
    if (found == Lookup::Failed) return PointerReading<int>::Failed();
    if (found == Lookup::Unset) return PointerReading<int>::Of(kDefaultDoubleClickMs);
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_INT32)) {
      return PointerReading<int>::Failed();
    }
    return PointerReading<int>::Of(g_variant_get_int32(value.get()));
  }
  bool SetDoubleClickTime(int ms) override {
    return Set(kXsettingsChannel, kDoubleClickProperty, g_variant_new_int32(ms));
  }

  // Xfce stores no wheel setting, so reading reports NotAvailable and writing always returns
  // false.
  PointerReading<int> GetWheelLines() override { return PointerReading<int>::NotAvailable(); }
  bool SetWheelLines(int) override { return false; }

 private:
  // Flattens an av value into ints. Children holding int32 or uint32 are kept (uint32 is cast to
  // int) and other children are skipped; a value that is not av yields an empty vector.
  static std::vector<int> IntArray(GVariant* value) {
    std::vector<int> out;
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE("av"))) return out;
    const gsize n = g_variant_n_children(value);
    for (gsize i = 0; i < n; ++i) {
      // Both the child and its unboxed content are new references, released at the end of each
      // iteration.
      VariantPtr boxed(g_variant_get_child_value(value, i));
      VariantPtr item(g_variant_get_variant(boxed.get()));
      if (g_variant_is_of_type(item.get(), G_VARIANT_TYPE_INT32)) {
        out.push_back(g_variant_get_int32(item.get()));
      } else if (g_variant_is_of_type(item.get(), G_VARIANT_TYPE_UINT32)) {
        out.push_back(static_cast<int>(g_variant_get_uint32(item.get())));
      }
    }
    return out;
  }

  // Calls `write` for every device even after one fails, because `write(p)` is evaluated before
  // `&& ok`. The result is true only when there is at least one device and every write succeeded.
  template <class Write>
  bool ForEachPointer(const Write& write) {
    bool ok = !pointers_.empty();
    for (const XfconfPointer& p : pointers_) ok = write(p) && ok;
    return ok;
  }

  // Devices the channel already knows, with their flag counts, so a device that is not
  // plugged in now keeps the profile's values when it comes back.
  void AddChannelDevices() {
    // GetAllProperties on "/" returns every property of the channel keyed by its full path; errors
    // are not collected, and a failed call adds nothing.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, kPath, kInterface, "GetAllProperties",
        g_variant_new("(ss)", kPointersChannel, "/"), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return;
    VariantPtr owned(reply);
    VariantPtr all(g_variant_get_child_value(reply, 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, all.get());
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
      VariantPtr ownedValue(value);
      const std::string path(key);
      // The device name is the text between the leading '/' and the next '/': for
      // "/USB_Mouse/Properties/libinput_Accel_Speed" the name is "USB_Mouse" and the leaf is
      // "/Properties/libinput_Accel_Speed". Keys without a second '/' are skipped.
      const std::size_t leaf = path.find('/', 1);
      if (path.size() < 2 || path[0] != '/' || leaf == std::string::npos) continue;
      // Any property under a device registers that device, so a device the channel knows only
      // through other properties is written by the setters too.
      XfconfPointer& p = Pointer(path.substr(1, leaf - 1));
      if (path.substr(leaf) == kProfileLeaf) {
        const std::size_t n = IntArray(value).size();
        // A profile with fewer than two flags leaves the device's count unchanged, which is 2 for
        // a new entry.
        if (n >= 2) p.profileFlags = n;
      }
    }
  }

  // Finds a device by exact name or appends one with a flag count of 2. The returned reference is
  // valid only until the next append can reallocate pointers_.
  XfconfPointer& Pointer(const std::string& name) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](const XfconfPointer& p) { return p.name == name; });
    if (it != pointers_.end()) return *it;
    return pointers_.emplace_back(XfconfPointer{name, 2});
  }

  Lookup Get(const char* channel, const std::string& property, VariantPtr& value) {
    GError* error = nullptr;
    // GDBus checks the reply against (v); a reply of another type comes back as null with an
    // error.
    GVariant* reply = g_dbus_connection_call_sync(bus_, kService, kPath, kInterface, "GetProperty",
                                                  g_variant_new("(ss)", channel, property.c_str()),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
      // The remote error name is available only for errors sent by the service. Local errors such
      // as a timeout give null here and count as Failed.
      gchar* remote = error != nullptr ? g_dbus_error_get_remote_error(error) : nullptr;
      // A channel or property nobody has set yet: the desktop uses its default.
      const std::string_view name = remote != nullptr ? remote : "";
      const bool unset = name.ends_with(".PropertyNotFound") || name.ends_with(".ChannelNotFound");
      g_free(remote);
      g_clear_error(&error);
      return unset ? Lookup::Unset : Lookup::Failed;
    }
    VariantPtr owned(reply);
    VariantPtr boxed(g_variant_get_child_value(reply, 0));
    // Unwraps the (v) tuple and then the variant itself, so `value` holds the stored value with
    // its own reference.
    value.reset(g_variant_get_variant(boxed.get()));
    return Lookup::Found;
  }

  // Takes the floating reference of `value`.
  bool Set(const char* channel, const std::string& property, GVariant* value) {
    // The "v" in g_variant_new sinks the floating `value` into the argument tuple, which the call
    // consumes. A null reply type accepts any reply, and a null reply means the write failed.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, kPath, kInterface, "SetProperty",
        g_variant_new("(ssv)", channel, property.c_str(), value), nullptr, G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
  }

  GDBusConnection* bus_;
  std::vector<XfconfPointer> pointers_;
};

// Running, or startable by D-Bus activation.
bool ServiceReachable(GDBusConnection* bus) {
  // A failed NameHasOwner call is not final; the list of activatable names is still checked.
  GVariant* owner = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr, nullptr);
  if (owner != nullptr) {
    gboolean has = FALSE;
    g_variant_get(owner, "(b)", &has);
    g_variant_unref(owner);
    if (has != FALSE) return true;
  }
  GVariant* names = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
      kCallTimeoutMs, nullptr, nullptr);
  if (names == nullptr) return false;
  bool found = false;
  GVariantIter* iter = nullptr;
  const gchar* name = nullptr;
  g_variant_get(names, "(as)", &iter);
  // "&s" borrows each string from `names`, so `name` is used only before `names` is released.
  while (g_variant_iter_next(iter, "&s", &name))
    found = found || std::string_view(name) == kService;
  g_variant_iter_free(iter);
  g_variant_unref(names);
  return found;
}

}  // namespace

// Keeps letters, digits, '_' and '-', turns each space into '_', and drops everything else, so "My
// Mouse (2)" becomes "My_Mouse_2". Whether bytes above 0x7F count as letters depends on
// std::isalnum under the current C locale.
std::string XfconfDeviceName(std::string_view deviceName) {
  std::string out;
  for (const char c : deviceName) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 || c == '_' || c == '-') {
      out += c;
    } else if (c == ' ') {
      out += '_';
    }
  }
  return out;
}

std::unique_ptr<PointerSettingsBackend> CreateXfconfPointerSettings(
    std::vector<XfconfPointer> pointers) {
  // Errors are not collected; without a session bus the factory returns nullptr.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return nullptr;
  // The reference from g_bus_get_sync is released here on failure and is otherwise owned by the
  // backend.
  if (!ServiceReachable(bus)) {
    g_object_unref(bus);
    return nullptr;
  }
  return std::make_unique<XfconfPointerSettings>(bus, std::move(pointers));
}

}  // namespace qv::linux_pointer
