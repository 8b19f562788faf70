/*
 * Keeps the mouse settings of a GSettings schema (GNOME's or Cinnamon's) behind
 * PointerSettingsBackend. It converts between the desktop's values and the program's: an
 * acceleration profile name becomes an on/off flag, and a -1..1 speed becomes the program's speed.
 * Every getter and setter first checks that the schema has its key, so a schema lacking one
 * reports NotAvailable or false instead of touching it. The wheel setting is always NotAvailable.
 * The object owns the settings and schema references, and it syncs pending writes before releasing
 * them.
 */
#include "platform/linux/gsettings_pointer_settings.h"

#include <gio/gio.h>

#include "base/pointer_units.h"

namespace qv::linux_pointer {
namespace {

constexpr const char* kSpeedKey = "speed";
constexpr const char* kAccelProfileKey = "accel-profile";
constexpr const char* kDoubleClickKey = "double-click";

class GSettingsPointerSettings final : public PointerSettingsBackend {
 public:
  GSettingsPointerSettings(GSettings* settings, GSettingsSchema* schema)
      : settings_(settings), schema_(schema) {}
  ~GSettingsPointerSettings() override {
    // Pending writes are flushed while settings_ is still alive.
    Flush();
    g_object_unref(settings_);
    g_settings_schema_unref(schema_);
  }
  GSettingsPointerSettings(const GSettingsPointerSettings&) = delete;
  GSettingsPointerSettings& operator=(const GSettingsPointerSettings&) = delete;

  std::string_view Name() const override { return "gsettings"; }

  PointerReading<MouseAcceleration> GetAcceleration() override {
    if (!Has(kAccelProfileKey)) return PointerReading<MouseAcceleration>::NotAvailable();
    gchar* name = g_settings_get_string(settings_, kAccelProfileKey);
    // A null string is treated as empty. A name that AccelerationFromProfileName does not
    // recognise gives Failed.
    const std::optional<bool> on = AccelerationFromProfileName(name != nullptr ? name : "");
    g_free(name);
    if (!on) return PointerReading<MouseAcceleration>::Failed();
    // Only the third field carries the setting: 1 for on, 0 for off.
    return PointerReading<MouseAcceleration>::Of({0, 0, *on ? 1 : 0});
  }
  bool SetAcceleration(const MouseAcceleration& value) override {
    if (!Has(kAccelProfileKey)) return false;
    // Any nonzero acceleration counts as on.
    const std::string name(AccelProfileName(value.acceleration != 0));
    return g_settings_set_string(settings_, kAccelProfileKey, name.c_str()) != FALSE;
  }

  PointerReading<int> GetSpeed() override {
    if (!Has(kSpeedKey)) return PointerReading<int>::NotAvailable();
    // The schema stores a double in -1..1, which is converted to the program's integer speed.
    return PointerReading<int>::Of(
        PointerSpeedFromDesktopSpeed(g_settings_get_double(settings_, kSpeedKey)));
  }
  bool SetSpeed(int speed) override {
    if (!Has(kSpeedKey)) return false;
    return g_settings_set_double(settings_, kSpeedKey, DesktopSpeedFromPointerSpeed(speed)) !=
           FALSE;
  }

  PointerReading<int> GetDoubleClickTime() override {
    if (!Has(kDoubleClickKey)) return PointerReading<int>::NotAvailable();
    // Stored and returned in milliseconds, unchanged.
    return PointerReading<int>::Of(g_settings_get_int(settings_, kDoubleClickKey));
  }
  bool SetDoubleClickTime(int ms) override {
    if (!Has(kDoubleClickKey)) return false;
    return g_settings_set_int(settings_, kDoubleClickKey, ms) != FALSE;
  }

  PointerReading<int> GetWheelLines() override { return PointerReading<int>::NotAvailable(); }
  bool SetWheelLines(int) override { return false; }

  // GSettings writes in the background; without this the last change can be lost at exit.
  void Flush() override { g_settings_sync(); }

 private:
  bool Has(const char* key) const { return g_settings_schema_has_key(schema_, key) != FALSE; }

  GSettings* settings_;
  GSettingsSchema* schema_;
};

}  // namespace

std::unique_ptr<PointerSettingsBackend> CreateGSettingsPointerSettings(
    const std::string& schemaId) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  // TRUE makes the lookup search parent sources too. The returned reference is owned by the object
  // and released in its destructor.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId.c_str(), TRUE);
  if (schema == nullptr) return nullptr;
  // The null backend and null path mean the default backend and the schema's own path.
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  return std::make_unique<GSettingsPointerSettings>(settings, schema);
}

}  // namespace qv::linux_pointer
