// The Windows mouse settings through SystemParametersInfoW: every setting read back as written
// (Wine keeps them in its registry), and the profile's apply rule on top of them.

#include "platform/win32/win32_pointer_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "profiles/pointer_settings.h"

namespace qv::win32 {
namespace {

// Passes everything to the real backend and counts the changes asked of it.
class CountingBackend final : public PointerSettingsBackend {
 public:
  // Holds only a reference, so the wrapped backend must outlive this object; every call is passed
  // through unchanged.
  explicit CountingBackend(PointerSettingsBackend& real) : real_(real) {}
  // Counts setter calls, not successful writes: each setter bumps it before forwarding, so a write
  // the real backend refuses still counts.
  int sets = 0;

  std::string_view Name() const override { return real_.Name(); }
  PointerReading<MouseAcceleration> GetAcceleration() override { return real_.GetAcceleration(); }
  bool SetAcceleration(const MouseAcceleration& value) override {
    ++sets;
    return real_.SetAcceleration(value);
  }
  PointerReading<int> GetSpeed() override { return real_.GetSpeed(); }
  bool SetSpeed(int speed) override {
    ++sets;
    return real_.SetSpeed(speed);
  }
  PointerReading<int> GetDoubleClickTime() override { return real_.GetDoubleClickTime(); }
  bool SetDoubleClickTime(int ms) override {
    ++sets;
    return real_.SetDoubleClickTime(ms);
  }
  PointerReading<int> GetWheelLines() override { return real_.GetWheelLines(); }
  bool SetWheelLines(int lines) override {
    ++sets;
    return real_.SetWheelLines(lines);
  }

 private:
  PointerSettingsBackend& real_;
};

// Puts the prefix's settings back, so that the tests leave the system as they found it.
class Win32PointerSettingsTest : public ::testing::Test {
 protected:
  // Saves the current settings before a test changes them; each reading must be Ok, or TearDown
  // would have nothing trustworthy to write back.
  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    saved_ = ReadPointerSettings(*backend_);
    ASSERT_TRUE(saved_.acceleration.Ok());
    ASSERT_TRUE(saved_.speed.Ok());
    ASSERT_TRUE(saved_.doubleClickTime.Ok());
    ASSERT_TRUE(saved_.wheelLines.Ok());
  }
  void TearDown() override {
    // TearDown still runs after an ASSERT fails in SetUp, so this skips the restore when there is
    // no backend or the saved speed was never read.
    if (backend_ == nullptr || !saved_.speed.Ok()) return;
    EXPECT_TRUE(backend_->SetAcceleration(saved_.acceleration.value));
    EXPECT_TRUE(backend_->SetSpeed(saved_.speed.value));
    EXPECT_TRUE(backend_->SetDoubleClickTime(saved_.doubleClickTime.value));
    EXPECT_TRUE(backend_->SetWheelLines(saved_.wheelLines.value));
  }

  // Each TEST_F builds a new fixture, so every test gets its own backend and snapshot.
  std::unique_ptr<PointerSettingsBackend> backend_ = CreateWin32PointerSettings();
  PointerSnapshot saved_;
};

// Each value is written and then read straight back; a failed write stops the test at once, since
// the read after it would mean nothing. The all-zero acceleration is one of the values tried.
TEST_F(Win32PointerSettingsTest, roundTrip_everySettingReadsBackAsWritten) {
  for (const MouseAcceleration value :
       {MouseAcceleration{6, 10, 1}, MouseAcceleration{0, 0, 0}, MouseAcceleration{4, 12, 2}}) {
    ASSERT_TRUE(backend_->SetAcceleration(value));
    const auto read = backend_->GetAcceleration();
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.value, value) << value.threshold1 << "," << value.threshold2 << ","
                                 << value.acceleration;
  }
  for (const int speed : {1, 20, 7, 10}) {
    ASSERT_TRUE(backend_->SetSpeed(speed));
    EXPECT_EQ(backend_->GetSpeed().value, speed);
  }
  for (const int ms : {200, 900, 437}) {
    ASSERT_TRUE(backend_->SetDoubleClickTime(ms));
    EXPECT_EQ(backend_->GetDoubleClickTime().value, ms);
  }
  // kWheelPageScroll goes through the same write and read as real line counts and must come back
  // as itself.
  for (const int lines : {1, 10, kWheelPageScroll, 3}) {
    ASSERT_TRUE(backend_->SetWheelLines(lines));
    EXPECT_EQ(backend_->GetWheelLines().value, lines);
  }
}

TEST_F(Win32PointerSettingsTest, apply_secondApplyOfTheSameProfileWritesNothing) {
  // Starts from known values that the profile differs from in every setting. Acceleration goes
  // from 1 to 0, speed from 10 to 15 and the double-click time from 500 to 650. The wheel goes
  // from 3 to a page, because the one-page flag outweighs the profile's 3 lines.
  ASSERT_TRUE(backend_->SetAcceleration({6, 10, 1}));
  ASSERT_TRUE(backend_->SetSpeed(10));
  ASSERT_TRUE(backend_->SetDoubleClickTime(500));
  ASSERT_TRUE(backend_->SetWheelLines(3));
  ProfileRecord profile = DefaultProfile(0);
  profile.SetEnhancePrecision(0);
  profile.SetPointerSpeed(15);
  profile.SetDoubleClickTime(650);
  profile.SetWheelLines(3);
  profile.SetWheelOnePage(1);

  CountingBackend counting(*backend_);
  const PointerApplyOutcome first = ApplyPointerSettings(profile, counting);
  EXPECT_EQ(first.acceleration, PointerStep::Set);
  EXPECT_EQ(first.speed, PointerStep::Set);
  EXPECT_EQ(first.doubleClickTime, PointerStep::Set);
  EXPECT_EQ(first.wheel, PointerStep::Set);
  // One setter call per changed setting, four in all.
  EXPECT_EQ(counting.sets, 4);
  const PointerSnapshot now = ReadPointerSettings(*backend_);
  EXPECT_EQ(now.acceleration.value.acceleration, 0);
  // Only the on/off value is the profile's; the thresholds stay the system's.
  EXPECT_EQ(now.acceleration.value.threshold1, 6);
  EXPECT_EQ(now.acceleration.value.threshold2, 10);
  EXPECT_EQ(now.speed.value, 15);
  EXPECT_EQ(now.doubleClickTime.value, 650);
  EXPECT_EQ(now.wheelLines.value, kWheelPageScroll);

  // Cleared so that the count below covers only the second apply, which finds every value already
  // in place.
  counting.sets = 0;
  const PointerApplyOutcome second = ApplyPointerSettings(profile, counting);
  EXPECT_EQ(second.acceleration, PointerStep::Unchanged);
  EXPECT_EQ(second.speed, PointerStep::Unchanged);
  EXPECT_EQ(second.doubleClickTime, PointerStep::Unchanged);
  EXPECT_EQ(second.wheel, PointerStep::Unchanged);
  EXPECT_EQ(counting.sets, 0);
}

// The page per notch as Windows answers it (UINT_MAX) and as Wine does from the registry's
// "4294967295" (INT_MAX); real line counts stay themselves.
TEST(Win32WheelLines, pageValuesOfBothSystemsReadAsOnePage) {
  // Maps each raw value Windows or Wine reports to what the profile should see. Lines up to
  // INT_MAX - 1 stay as they are, while INT_MAX, 0x80000000 and UINT_MAX all read as
  // kWheelPageScroll.
  const struct {
    unsigned int system;
    int profile;
  } cases[] = {
      {1, 1},
      {3, 3},
      {100, 100},
      {INT_MAX - 1u, INT_MAX - 1},
      {INT_MAX, kWheelPageScroll},
      {0x80000000u, kWheelPageScroll},
      {UINT_MAX, kWheelPageScroll},
  };
  for (const auto& c : cases) {
    // Streaming the raw value shows which case failed.
    EXPECT_EQ(WheelLinesFromSystem(c.system), c.profile) << c.system;
  }
}

}  // namespace
}  // namespace qv::win32
