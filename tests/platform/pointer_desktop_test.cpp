// The desktop adapters against real services in a private session bus (desktop_session.sh
// starts one per test, with a configuration folder of its own).

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/gsettings_pointer_settings.h"
#include "platform/linux/xfconf_pointer_settings.h"
#include "profiles/pointer_settings.h"
#include "support/fake_pointer_backend.h"
#include "support/needs.h"

namespace qv::linux_pointer {
namespace {

using qv::testing::CountingPointerBackend;

ProfileRecord FastProfile() {
  ProfileRecord p = DefaultProfile(0);
  p.SetPointerSpeed(20);
  p.SetEnhancePrecision(1);
  p.SetDoubleClickTime(830);
  p.SetWheelLines(3);
  p.SetWheelOnePage(0);
  return p;
}

// True only for a set, non-empty session bus address, as desktop_session.sh provides. The tests
// skip otherwise.
bool PrivateBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr && *address != '\0';
}

// Returns the whole file as one string; a file that cannot be opened gives "".
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- GSettings, keyfile backend

class GSettingsPointerTest : public ::testing::Test {
 protected:
  // The test skips unless the keyfile backend and a private bus are in use, so that writes land in
  // the session's own config folder. The schema is looked up first, recursively, because
  // g_settings_new aborts on a schema that is not installed. check_ is an independent GSettings
  // used to seed and inspect keys next to the adapter.
  void SetUp() override {
    const char* backend = std::getenv("GSETTINGS_BACKEND");
    if (backend == nullptr || std::string(backend) != "keyfile" || !PrivateBus()) {
      QV_NEEDS("needs desktop_session.sh (GSETTINGS_BACKEND=keyfile, a private bus)");
    }
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source != nullptr
                                  ? g_settings_schema_source_lookup(source, kGnomeMouseSchema, TRUE)
                                  : nullptr;
    if (schema == nullptr) QV_NEEDS("gsettings-desktop-schemas is not installed");
    g_settings_schema_unref(schema);
    check_ = g_settings_new(kGnomeMouseSchema);
  }
  void TearDown() override {
    if (check_ != nullptr) g_object_unref(check_);
  }

  GSettings* check_ = nullptr;
};

// Seeding "flat" forces the acceleration step to write. Expected are three writes (speed, profile,
// double-click), with the wheel skipped. Flush puts the values into the keyfile read back below.
// The second apply finds every value already equal, so the count stays at 3 and each step is
// Unchanged.
TEST_F(GSettingsPointerTest, apply_setsGnomeKeysPersistently_andTheSecondApplyWritesNothing) {
  g_settings_set_string(check_, "accel-profile", "flat");
  auto adapter = CreateGSettingsPointerSettings(kGnomeMouseSchema);
  ASSERT_NE(adapter, nullptr);
  CountingPointerBackend counting(*adapter);

  const PointerApplyOutcome first = ApplyPointerSettings(FastProfile(), counting);
  adapter->Flush();
  EXPECT_EQ(counting.sets, 3);
  EXPECT_EQ(first.wheel, PointerStep::Skipped);  // GNOME has no wheel setting
  EXPECT_DOUBLE_EQ(g_settings_get_double(check_, "speed"), 1.0);
  gchar* profile = g_settings_get_string(check_, "accel-profile");
  EXPECT_STREQ(profile, "adaptive");
  g_free(profile);
  EXPECT_EQ(g_settings_get_int(check_, "double-click"), 830);
  const std::string stored =
      FileText(std::filesystem::path(g_get_user_config_dir()) / "glib-2.0/settings/keyfile");
  EXPECT_NE(stored.find("speed=1.0"), std::string::npos) << stored;
  EXPECT_NE(stored.find("accel-profile='adaptive'"), std::string::npos) << stored;
  EXPECT_NE(stored.find("double-click=830"), std::string::npos) << stored;

  const PointerApplyOutcome second = ApplyPointerSettings(FastProfile(), counting);
  EXPECT_EQ(counting.sets, 3);
  EXPECT_EQ(second.speed, PointerStep::Unchanged);
  EXPECT_EQ(second.acceleration, PointerStep::Unchanged);
  EXPECT_EQ(second.doubleClickTime, PointerStep::Unchanged);
}

// GNOME speed -1.0 reads as 1 and 0.5 as 15. Both fit a linear map of -1..1 onto 1..20: 1 + 19 ×
// 0.75 = 15.25, read as 15. "default" reads as acceleration on and "flat" as off.
TEST_F(GSettingsPointerTest, readings_convertGnomeValues) {
  auto adapter = CreateGSettingsPointerSettings(kGnomeMouseSchema);
  ASSERT_NE(adapter, nullptr);
  g_settings_set_double(check_, "speed", -1.0);
  g_settings_set_string(check_, "accel-profile", "default");
  EXPECT_EQ(adapter->GetSpeed().value, 1);
  EXPECT_EQ(adapter->GetAcceleration().value.acceleration, 1);
  g_settings_set_double(check_, "speed", 0.5);
  g_settings_set_string(check_, "accel-profile", "flat");
  EXPECT_EQ(adapter->GetSpeed().value, 15);
  EXPECT_EQ(adapter->GetAcceleration().value.acceleration, 0);
  EXPECT_EQ(adapter->GetWheelLines().status, PointerReadStatus::NotAvailable);
}

// An unknown schema must give nullptr, so the GLib abort is never reached.
TEST_F(GSettingsPointerTest, missingSchema_isNoAdapterRatherThanAnAbort) {
  EXPECT_EQ(CreateGSettingsPointerSettings("org.example.no.such.schema"), nullptr);
}

// --- xfconf, the real xfconfd started by D-Bus activation

class Xfconf {
 public:
  // Talks to xfconfd directly over the session bus, apart from the adapter, to seed properties and
  // read them back.
  Xfconf() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {}
  ~Xfconf() {
    if (bus_ != nullptr) g_object_unref(bus_);
  }
  Xfconf(const Xfconf&) = delete;
  Xfconf& operator=(const Xfconf&) = delete;

  // The value variant is passed straight into g_variant_new and consumed there. The result is
  // false on any failed call, which the test uses to detect an xfconfd that cannot be activated.
  bool Set(const char* channel, const std::string& property, GVariant* value) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "SetProperty",
        g_variant_new("(ssv)", channel, property.c_str(), value), nullptr, G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
    return reply != nullptr;
  }
  // The value printed by GVariant ("1.0", "830", "[<1>, <0>, <0>]"), or "" when unset.
  std::string Get(const char* channel, const std::string& property) {
    // The reply is required to have type (v). It is unwrapped twice, the tuple and then the boxed
    // variant, before printing, and each reference taken is released.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
        g_variant_new("(ss)", channel, property.c_str()), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply == nullptr) return "";
    GVariant* boxed = g_variant_get_child_value(reply, 0);
    GVariant* value = g_variant_get_variant(boxed);
    gchar* text = g_variant_print(value, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(value);
    g_variant_unref(boxed);
    g_variant_unref(reply);
    return out;
  }

 private:
  GDBusConnection* bus_;
};

// Builds an array of int32 variants, the av shape that prints as "[<1>, <0>, <0>]" in the
// expectations below.
GVariant* Flags(std::initializer_list<int> items) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("av"));
  for (int i : items) g_variant_builder_add(&b, "v", g_variant_new_int32(i));
  return g_variant_builder_end(&b);
}

// One device is seeded with the middle of three profile flags set and speed -0.5. The adapter is
// given only the new device, yet both devices must end at speed 1.0. The new device gets a
// two-flag array with the first set, while the known one keeps its three-flag length with the
// first set. The double-click time lands in the xsettings channel.
TEST(XfconfPointerTest, apply_setsEveryPointerAndTheDoubleClickTime_thenWritesNothing) {
  if (!PrivateBus()) QV_NEEDS("needs desktop_session.sh (a private bus)");
  Xfconf xfconf;
  // A device xfconf already knows, flat, with a driver that has the custom profile too.
  const std::string known = "/Known_Mouse/Properties/";
  if (!xfconf.Set("pointers", known + "libinput_Accel_Profile_Enabled", Flags({0, 1, 0}))) {
    QV_NEEDS("xfconfd cannot be started on the session bus (package xfconf)");
  }
  ASSERT_TRUE(xfconf.Set("pointers", known + "libinput_Accel_Speed", g_variant_new_double(-0.5)));

  auto adapter = CreateXfconfPointerSettings({{XfconfDeviceName("QV217R Mouse"), 2}});
  ASSERT_NE(adapter, nullptr);
  CountingPointerBackend counting(*adapter);
  const PointerApplyOutcome first = ApplyPointerSettings(FastProfile(), counting);
  EXPECT_EQ(first.acceleration, PointerStep::Set);
  EXPECT_EQ(first.speed, PointerStep::Set);
  EXPECT_EQ(first.doubleClickTime, PointerStep::Set);
  EXPECT_EQ(first.wheel, PointerStep::Skipped);

  for (const std::string device : {"/QV217R_Mouse/Properties/", "/Known_Mouse/Properties/"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(xfconf.Get("pointers", device + "libinput_Accel_Speed"), "1.0");
  }
  EXPECT_EQ(xfconf.Get("pointers", "/QV217R_Mouse/Properties/libinput_Accel_Profile_Enabled"),
            "[<1>, <0>]");
  EXPECT_EQ(xfconf.Get("pointers", known + "libinput_Accel_Profile_Enabled"), "[<1>, <0>, <0>]");
  EXPECT_EQ(xfconf.Get("xsettings", "/Net/DoubleClickTime"), "830");

  // A snapshot of the write count; a second apply of the same profile must leave it unchanged.
  const int writes = counting.sets;
  (void)ApplyPointerSettings(FastProfile(), counting);
  EXPECT_EQ(counting.sets, writes);
}

// A device with nothing stored reads as speed 10, acceleration on and a 400 ms double-click, and
// wheel lines are not available. A null adapter means xfconfd is missing, so the test skips.
TEST(XfconfPointerTest, unsetValues_readAsXfcesDefaults) {
  if (!PrivateBus()) QV_NEEDS("needs desktop_session.sh (a private bus)");
  auto adapter = CreateXfconfPointerSettings({{"Fresh_Mouse", 2}});
  if (adapter == nullptr) QV_NEEDS("xfconfd is not available (package xfconf)");
  EXPECT_EQ(adapter->GetSpeed().value, 10);
  EXPECT_EQ(adapter->GetAcceleration().value.acceleration, 1);
  EXPECT_EQ(adapter->GetDoubleClickTime().value, 400);
  EXPECT_EQ(adapter->GetWheelLines().status, PointerReadStatus::NotAvailable);
}

}  // namespace
}  // namespace qv::linux_pointer
