/*
 * Builds the pointer-settings backend for KDE Plasma. Speed and acceleration go through a
 * KdePointerDevices object picked by session: KWin's device properties over the session bus on
 * Wayland, or kcminputrc plus the X libinput properties on X11. Double-click time and wheel lines
 * are read from and written to kdeglobals' [KDE] group. KdeConfig reads its whole file again on
 * every Value and Set, so each write works from the file as it is now. KdePointerSettings owns the
 * bus reference and the devices object, and KwinDevices borrows that same bus pointer.
 */
#include "platform/linux/kde_pointer_settings.h"

#include <gio/gio.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/pointer_units.h"
#include "platform/file_replace.h"
#include "platform/linux/device_readings.h"
#include "platform/linux/kde_config_file.h"
#include "platform/linux/x11_pointer_devices.h"

namespace qv::linux_pointer {
namespace {

// Bounds each synchronous D-Bus call, so a stalled KWin blocks a getter or setter for at most this
// long per call, and a getter makes several calls per device.
constexpr int kCallTimeoutMs = 2000;

// Each input device is an object under kKwinDevicesPath, named by one of the sys names the manager
// lists.
constexpr const char* kKwinService = "org.kde.KWin";
constexpr const char* kKwinDevicesPath = "/org/kde/KWin/InputDevice";
constexpr const char* kKwinManagerInterface = "org.kde.KWin.InputDeviceManager";
constexpr const char* kKwinDeviceInterface = "org.kde.KWin.InputDevice";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

constexpr const char* kGlobalsFile = "kdeglobals";
constexpr const char* kGlobalsGroup = "KDE";
constexpr const char* kDoubleClickKey = "DoubleClickInterval";
constexpr const char* kWheelLinesKey = "WheelScrollLines";
constexpr const char* kInputFile = "kcminputrc";
constexpr const char* kInputGroup = "Mouse";
// Read and written only on X11. The flat-profile key holds "true" when acceleration is off.
constexpr const char* kAccelerationKey = "XLbInptPointerAcceleration";
constexpr const char* kProfileFlatKey = "XLbInptAccelProfileFlat";

// KDE's values while an entry is missing.
constexpr int kDefaultDoubleClickMs = 400;
constexpr int kDefaultWheelLines = 3;
// Used by the X11 speed reading when kcminputrc has no acceleration entry. A present entry that
// does not parse fails instead.
constexpr double kDefaultSpeed = 0.0;

// KGlobalSettings::SettingsChanged with the mouse category.
constexpr int kSettingsChanged = 3;
constexpr int kSettingsMouse = 0;

// Lets GVariant replies be released by unique_ptr on every return path of the D-Bus helpers.
struct VariantDeleter {
  void operator()(GVariant* v) const {
    if (v != nullptr) g_variant_unref(v);
  }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// Uses XDG_CONFIG_HOME only when it is an absolute path, else $HOME/.config. It gives an empty
// path when neither is usable, and the factory keeps that path empty so writes are refused rather
// than landing relative to the working directory.
std::filesystem::path DefaultConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::filesystem::path(home) / ".config"
                                          : std::filesystem::path();
}

// One KDE config file: read whole, changed one entry at a time, replaced in one step.
class KdeConfig {
 public:
  explicit KdeConfig(std::filesystem::path path) : path_(std::move(path)) {}

  // The last matching entry in the group wins. A missing or unreadable file reads as empty text,
  // so the entry comes back missing.
  [[nodiscard]] std::optional<std::string> Value(const char* group, const char* key) const {
    return KdeConfigValue(Text(), group, key);
  }
  // Refuses with an empty path, and when KdeConfigWithValue reports the group or entry immutable.
  // Errors from creating the folder are ignored, so the result rests on the replace alone.
  [[nodiscard]] bool Set(const char* group, const char* key, const std::string& value) const {
    if (path_.empty()) return false;
    const auto changed = KdeConfigWithValue(Text(), group, key, value);
    if (!changed) return false;
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    return ReplaceFileContent(path_, *changed).Ok();
  }

 private:
  // Binary mode keeps any '\r'; the line parser trims it. If the file cannot be opened, nothing is
  // streamed and the text is empty.
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path path_;
};

// The whole value must be an integer: "400" gives 400, while "400ms", "" or a value beyond int
// range gives nullopt. from_chars takes no leading '+' or blanks.
std::optional<int> ParseInt(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// Same rule as ParseInt: "-0.5" gives -0.5, and "0.5x" gives nullopt.
std::optional<double> ParseDouble(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

std::string FormatDouble(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Speed and acceleration: KWin's devices or the X session's.
class KdePointerDevices {
 public:
  virtual ~KdePointerDevices() = default;
  [[nodiscard]] virtual PointerReading<double> Speed() = 0;
  [[nodiscard]] virtual bool SetSpeed(double speed) = 0;
  [[nodiscard]] virtual PointerReading<bool> Acceleration() = 0;
  [[nodiscard]] virtual bool SetAcceleration(bool on) = 0;
};

// Works on KWin's own per-device properties. The bus is borrowed, not referenced.
class KwinDevices final : public KdePointerDevices {
 public:
  explicit KwinDevices(GDBusConnection* bus) : bus_(bus) {}

  // Builds one slot per mouse, nullopt where the property is missing or not a double.
  // ReadingOfDevices combines them into one reading.
  PointerReading<double> Speed() override {
    std::vector<std::optional<double>> values;
    for (const std::string& device : Mice()) {
      VariantPtr v = Property(device, "pointerAcceleration");
      values.push_back(v && g_variant_is_of_type(v.get(), G_VARIANT_TYPE_DOUBLE)
                           ? std::optional(g_variant_get_double(v.get()))
                           : std::nullopt);
    }
    return ReadingOfDevices(values);
  }
  bool SetSpeed(double speed) override {
    return ForEachMouse([&](const std::string& device) {
      return SetProperty(device, "pointerAcceleration", g_variant_new_double(speed));
    });
  }
  // Reports acceleration on when the flat profile is off, e.g. a flat value of true reads as
  // false.
  PointerReading<bool> Acceleration() override {
    std::vector<std::optional<bool>> values;
    for (const std::string& device : Mice()) {
      VariantPtr v = Property(device, "pointerAccelerationProfileFlat");
      values.push_back(v && g_variant_is_of_type(v.get(), G_VARIANT_TYPE_BOOLEAN)
                           ? std::optional(g_variant_get_boolean(v.get()) == FALSE)
                           : std::nullopt);
    }
    return ReadingOfDevices(values);
  }
  // Turning flat off is what selects KWin's adaptive profile.
  bool SetAcceleration(bool on) override {
    return ForEachMouse([&](const std::string& device) {
      return SetProperty(device, "pointerAccelerationProfileFlat", g_variant_new_boolean(!on));
    });
  }

 private:
  // Calls write for every mouse even after one fails, because the call comes before "&& ok". With
  // three mice and the second failing, all three are written and the result is false. It is false
  // with no mice at all.
  template <class Write>
  bool ForEachMouse(const Write& write) {
    const auto devices = Mice();
    bool ok = !devices.empty();
    for (const std::string& device : devices) ok = write(device) && ok;
    return ok;
  }

  // Object paths of the pointers that are not touchpads.
  std::vector<std::string> Mice() {
    // Drops names that do not make a valid object path. The touchpad flag is asked only for
    // devices that are pointers.
    std::vector<std::string> out;
    VariantPtr names = Get(kKwinDevicesPath, kKwinManagerInterface, "devicesSysNames");
    if (!names || !g_variant_is_of_type(names.get(), G_VARIANT_TYPE_STRING_ARRAY)) return out;
    gsize count = 0;
    // g_variant_get_strv returns an array whose strings stay owned by the variant, so only the
    // array itself is freed below.
    const gchar** list = g_variant_get_strv(names.get(), &count);
    for (gsize i = 0; i < count; ++i) {
      const std::string path = std::string(kKwinDevicesPath) + "/" + list[i];
      if (!g_variant_is_object_path(path.c_str())) continue;
      if (Flag(path, "pointer") && !Flag(path, "touchpad")) out.push_back(path);
    }
    g_free(list);
    return out;
  }

  // A missing property or one that is not a boolean counts as false.
  bool Flag(const std::string& path, const char* name) {
    VariantPtr v = Property(path, name);
    return v && g_variant_is_of_type(v.get(), G_VARIANT_TYPE_BOOLEAN) &&
           g_variant_get_boolean(v.get()) != FALSE;
  }

  VariantPtr Property(const std::string& path, const char* name) {
    return Get(path.c_str(), kKwinDeviceInterface, name);
  }

  // Properties.Get replies "(v)", and GDBus checks that type, so child 0 exists. The boxed value
  // is unwrapped into a new reference, and the reply and box are released when they go out of
  // scope.
  VariantPtr Get(const char* path, const char* interface, const char* name) {
    GVariant* reply =
        g_dbus_connection_call_sync(bus_, kKwinService, path, kPropertiesInterface, "Get",
                                    g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
                                    G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return nullptr;
    VariantPtr owned(reply);
    VariantPtr boxed(g_variant_get_child_value(reply, 0));
    return VariantPtr(g_variant_get_variant(boxed.get()));
  }

  // The floating value is taken over by g_variant_new. Any reply means success, and its empty
  // contents are discarded.
  bool SetProperty(const std::string& path, const char* name, GVariant* value) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kKwinService, path.c_str(), kPropertiesInterface, "Set",
        g_variant_new("(ssv)", kKwinDeviceInterface, name, value), nullptr, G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
  }

  GDBusConnection* bus_;
};

// On X11 the kcminputrc entries are what KDE applies at login and to new devices; the X
// properties make the change take effect now.
class KdeX11Devices final : public KdePointerDevices {
 public:
  // x may be null, and then only kcminputrc is written.
  KdeX11Devices(KdeConfig input, std::unique_ptr<X11PointerDevices> x)
      : input_(std::move(input)), x_(std::move(x)) {}

  // Reads only kcminputrc, never the X devices: a missing entry gives the default speed, and an
  // unparsable one fails.
  PointerReading<double> Speed() override {
    const auto text = input_.Value(kInputGroup, kAccelerationKey);
    const auto value = text ? ParseDouble(text) : std::optional<double>(kDefaultSpeed);
    if (!value) return PointerReading<double>::Failed();
    return PointerReading<double>::Of(*value);
  }
  // Writes the file first, then every libinput pointer, and keeps going after a failure so that
  // one bad device does not stop the rest.
  bool SetSpeed(double speed) override {
    bool ok = input_.Set(kInputGroup, kAccelerationKey, FormatDouble(speed));
    if (x_) {
      for (const X11PointerDevice& d : x_->LibinputPointers()) {
        ok = x_->SetAccelSpeed(d.id, speed) && ok;
      }
    }
    return ok;
  }
  // A missing entry reads as acceleration on. Only the exact texts "true" and "false" are
  // understood, so "True" fails.
  PointerReading<bool> Acceleration() override {
    const auto text = input_.Value(kInputGroup, kProfileFlatKey);
    if (!text) return PointerReading<bool>::Of(true);
    if (*text == "true") return PointerReading<bool>::Of(false);
    if (*text == "false") return PointerReading<bool>::Of(true);
    return PointerReading<bool>::Failed();
  }
  // Devices whose flags cannot be read are skipped. The wanted flags are cut to the count the
  // device reports, e.g. a device with 2 flags gets the first 2.
  bool SetAcceleration(bool on) override {
    bool ok = input_.Set(kInputGroup, kProfileFlatKey, on ? "false" : "true");
    if (x_) {
      for (const X11PointerDevice& d : x_->LibinputPointers()) {
        const auto flags = x_->AccelProfileFlags(d.id);
        if (!flags) continue;
        const AccelProfileFlags all = AccelProfileFlagsFor(on);
        const std::size_t n = std::min(flags->size(), all.size());
        ok = x_->SetAccelProfileFlags(d.id, std::span(all).first(n)) && ok;
      }
    }
    return ok;
  }

 private:
  KdeConfig input_;
  std::unique_ptr<X11PointerDevices> x_;
};

// Maps the backend's units onto KDE's: the speed is converted both ways, and acceleration is a
// single on/off switch.
class KdePointerSettings final : public PointerSettingsBackend {
 public:
  KdePointerSettings(GDBusConnection* bus, std::unique_ptr<KdePointerDevices> devices,
                     KdeConfig globals)
      : bus_(bus), devices_(std::move(devices)), globals_(std::move(globals)) {}
  // The devices go first because KwinDevices uses bus_ without its own reference. Only then is the
  // bus reference dropped.
  ~KdePointerSettings() override {
    devices_.reset();
    g_object_unref(bus_);
  }
  KdePointerSettings(const KdePointerSettings&) = delete;
  KdePointerSettings& operator=(const KdePointerSettings&) = delete;

  std::string_view Name() const override { return "kde"; }

  // Only the third field carries the switch. A failed reading keeps its status, and the mixed flag
  // is passed on.
  PointerReading<MouseAcceleration> GetAcceleration() override {
    const PointerReading<bool> on = devices_->Acceleration();
    if (!on.Ok()) return {on.status, {}, false};
    return PointerReading<MouseAcceleration>::Of({0, 0, on.value ? 1 : 0}, on.mixed);
  }
  // Any nonzero acceleration turns the adaptive profile on.
  bool SetAcceleration(const MouseAcceleration& value) override {
    return devices_->SetAcceleration(value.acceleration != 0);
  }
  PointerReading<int> GetSpeed() override {
    const PointerReading<double> speed = devices_->Speed();
    if (!speed.Ok()) return {speed.status, 0, false};
    return PointerReading<int>::Of(PointerSpeedFromDesktopSpeed(speed.value), speed.mixed);
  }
  bool SetSpeed(int speed) override {
    return devices_->SetSpeed(DesktopSpeedFromPointerSpeed(speed));
  }

  PointerReading<int> GetDoubleClickTime() override {
    return GlobalInt(kDoubleClickKey, kDefaultDoubleClickMs);
  }
  bool SetDoubleClickTime(int ms) override { return SetGlobal(kDoubleClickKey, ms); }
  PointerReading<int> GetWheelLines() override {
    return GlobalInt(kWheelLinesKey, kDefaultWheelLines);
  }
  // KDE scrolls by lines only.
  bool SetWheelLines(int lines) override { return lines > 0 && SetGlobal(kWheelLinesKey, lines); }

 private:
  // A missing entry gives the fallback, while a present but non-integer one fails: no
  // DoubleClickInterval gives 400, and "abc" gives Failed.
  PointerReading<int> GlobalInt(const char* key, int fallback) const {
    const auto text = globals_.Value(kGlobalsGroup, key);
    if (!text) return PointerReading<int>::Of(fallback);
    const auto value = ParseInt(text);
    return value ? PointerReading<int>::Of(*value) : PointerReading<int>::Failed();
  }

  // The signal goes out only after the file was written. A null destination broadcasts it, and the
  // flush makes sure it has left before returning. A failed emit or flush returns false even
  // though the file already changed.
  bool SetGlobal(const char* key, int value) {
    if (!globals_.Set(kGlobalsGroup, key, std::to_string(value))) return false;
    return g_dbus_connection_emit_signal(
               bus_, nullptr, "/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange",
               g_variant_new("(ii)", kSettingsChanged, kSettingsMouse), nullptr) != FALSE &&
           g_dbus_connection_flush_sync(bus_, nullptr, nullptr) != FALSE;
  }

  GDBusConnection* bus_;
  std::unique_ptr<KdePointerDevices> devices_;
  KdeConfig globals_;
};

// A failed call counts as no owner.
bool NameHasOwner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean has = FALSE;
  g_variant_get(reply, "(b)", &has);
  g_variant_unref(reply);
  return has != FALSE;
}

}  // namespace

// g_bus_get_sync returns a reference to the shared session connection. It is released here on the
// Wayland failure path, and otherwise passed to KdePointerSettings, which drops it in its
// destructor.
std::unique_ptr<PointerSettingsBackend> CreateKdePointerSettings(KdeSession session,
                                                                 std::filesystem::path configHome) {
  if (configHome.empty()) configHome = DefaultConfigHome();
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return nullptr;
  std::unique_ptr<KdePointerDevices> devices;
  if (session == KdeSession::Wayland) {
    if (!NameHasOwner(bus, kKwinService)) {
      g_object_unref(bus);
      return nullptr;
    }
    devices = std::make_unique<KwinDevices>(bus);
  } else {
    // An empty config home stays empty, so KdeConfig::Set refuses instead of writing a bare file
    // name.
    devices = std::make_unique<KdeX11Devices>(
        KdeConfig(configHome.empty() ? configHome : configHome / kInputFile),
        X11PointerDevices::Open());
  }
  return std::make_unique<KdePointerSettings>(
      bus, std::move(devices),
      KdeConfig(configHome.empty() ? configHome : configHome / kGlobalsFile));
}

}  // namespace qv::linux_pointer
