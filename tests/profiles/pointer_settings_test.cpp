/*
 * Checks ApplyPointerSettings against FakePointerBackend, which records each set as a string in
 * sets and can report readings as failed, unavailable or disagreeing between devices. It also
 * checks the conversions between the profile's speed steps and the desktop's speed range, and
 * between the acceleration flag and profile names or flag arrays. Each apply case starts from a
 * profile equal to the fake's starting values and lets arrange change one side. It then compares
 * the recorded sets in the order acceleration, speed, double-click, wheel.
 */
#include "profiles/pointer_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/pointer_units.h"
#include "support/fake_pointer_backend.h"

namespace qv {
namespace {

using testing::FakePointerBackend;
using Sets = std::vector<std::string>;

// The desktop starts with acceleration on (6, 10, 1), speed 10, 500 ms and 3 lines; the
// profile starts equal to it, so each case's change is the only difference.
ProfileRecord MatchingProfile() {
  // Each setter brings one of the four options to the fake desktop's starting value, so applying
  // an unchanged profile records no set.
  ProfileRecord p = DefaultProfile(0);
  p.SetEnhancePrecision(1);
  p.SetPointerSpeed(10);
  p.SetDoubleClickTime(500);
  p.SetWheelLines(3);
  p.SetWheelOnePage(0);
  return p;
}

struct ApplyCase {
  const char* name;
  // arrange gets both sides, so a case can change the profile, the fake's readings, or both before
  // apply.
  std::function<void(ProfileRecord&, FakePointerBackend&)> arrange;
  Sets expectedSets;
};

TEST(PointerSettings, apply_setsOnlyInRangeValuesThatDiffer) {
  const ApplyCase cases[] = {
      {"equal values", [](ProfileRecord&, FakePointerBackend&) {}, {}},
      {"page scrolling with 3 lines",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetWheelOnePage(1); },
       {"wheel -1"}},
      {"page scrolling with 0 lines",
       [](ProfileRecord& p, FakePointerBackend&) {
         p.SetWheelOnePage(1);
         p.SetWheelLines(0);
       },
       {}},
      {"11 lines", [](ProfileRecord& p, FakePointerBackend&) { p.SetWheelLines(11); }, {}},
      {"10 lines",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetWheelLines(10); },
       {"wheel 10"}},
      {"double-click 199",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetDoubleClickTime(199); },
       {}},
      {"double-click 901",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetDoubleClickTime(901); },
       {}},
      {"double-click 200",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetDoubleClickTime(200); },
       {"double-click 200"}},
      {"double-click 900",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetDoubleClickTime(900); },
       {"double-click 900"}},
      {"speed 0", [](ProfileRecord& p, FakePointerBackend&) { p.SetPointerSpeed(0); }, {}},
      {"speed 21", [](ProfileRecord& p, FakePointerBackend&) { p.SetPointerSpeed(21); }, {}},
      {"speed 1", [](ProfileRecord& p, FakePointerBackend&) { p.SetPointerSpeed(1); }, {"speed 1"}},
      {"speed 20",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetPointerSpeed(20); },
       {"speed 20"}},
      {"enhance on, desktop off: thresholds kept",
       [](ProfileRecord&, FakePointerBackend& d) {
         // The desktop's own thresholds 4 and 12 are kept and only its flag is turned on, giving
         // "acceleration 4 12 1" rather than 6 and 10.
         d.acceleration = PointerReading<MouseAcceleration>::Of({4, 12, 0});
       },
       {"acceleration 4 12 1"}},
      {"enhance off, desktop on",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetEnhancePrecision(0); },
       {"acceleration 6 10 0"}},
      {"enhance 2 counts as on",
       [](ProfileRecord& p, FakePointerBackend&) { p.SetEnhancePrecision(2); },
       {}},
      {"devices that disagree are set even when the first one matches",
       [](ProfileRecord&, FakePointerBackend& d) {
         // The trailing true marks devices that disagree. Both options are written again even
         // though the first reading already equals the profile.
         d.speed = PointerReading<int>::Of(10, true);
         d.acceleration = PointerReading<MouseAcceleration>::Of({6, 10, 1}, true);
       },
       {"acceleration 6 10 1", "speed 10"}},
      {"failed reads skip their option",
       [](ProfileRecord& p, FakePointerBackend& d) {
         p.SetEnhancePrecision(0);
         p.SetPointerSpeed(20);
         p.SetDoubleClickTime(830);
         p.SetWheelLines(5);
         // Every profile value here is in range and differs from the desktop, yet with every read
         // failed nothing is set.
         d.acceleration = PointerReading<MouseAcceleration>::Failed();
         d.speed = PointerReading<int>::Failed();
         d.doubleClickTime = PointerReading<int>::Failed();
         d.wheelLines = PointerReading<int>::Failed();
       },
       {}},
      {"settings the desktop lacks are skipped, the others applied",
       [](ProfileRecord& p, FakePointerBackend& d) {
         p.SetPointerSpeed(20);
         p.SetDoubleClickTime(830);
         p.SetWheelLines(5);
         // NotAvailable skips only its own option; speed is still readable, so it is written.
         d.doubleClickTime = PointerReading<int>::NotAvailable();
         d.wheelLines = PointerReading<int>::NotAvailable();
       },
       {"speed 20"}},
      {"all four in order",
       [](ProfileRecord& p, FakePointerBackend&) {
         p.SetEnhancePrecision(0);
         p.SetPointerSpeed(20);
         p.SetDoubleClickTime(830);
         p.SetWheelOnePage(1);
       },
       {"acceleration 6 10 0", "speed 20", "double-click 830", "wheel -1"}},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh profile and fake for each row, so no set or reading carries over from the previous
    // case.
    ProfileRecord profile = MatchingProfile();
    FakePointerBackend desktop;
    c.arrange(profile, desktop);
    (void)ApplyPointerSettings(profile, desktop);
    EXPECT_EQ(desktop.sets, c.expectedSets);
  }
}

TEST(PointerSettings, apply_failedSet_isReportedAndTheRestStillApplied) {
  ProfileRecord profile = MatchingProfile();
  profile.SetEnhancePrecision(0);
  profile.SetPointerSpeed(20);
  profile.SetWheelLines(4);
  FakePointerBackend desktop;
  // Every set fails. The three differing options are still attempted in order, each reports
  // SetFailed, and the untouched double-click stays Unchanged.
  desktop.setResult = false;
  const PointerApplyOutcome outcome = ApplyPointerSettings(profile, desktop);
  EXPECT_EQ(desktop.sets, (Sets{"acceleration 6 10 0", "speed 20", "wheel 4"}));
  EXPECT_EQ(outcome.acceleration, PointerStep::SetFailed);
  EXPECT_EQ(outcome.speed, PointerStep::SetFailed);
  EXPECT_EQ(outcome.doubleClickTime, PointerStep::Unchanged);
  EXPECT_EQ(outcome.wheel, PointerStep::SetFailed);
}

TEST(PointerUnits, speed_allTwentyValuesRoundTrip) {
  for (int s = kPointerSpeedMin; s <= kPointerSpeedMax; ++s) {
    SCOPED_TRACE(s);
    const double d = DesktopSpeedFromPointerSpeed(s);
    // Two linear pieces meet at step 10 = 0.0. Steps 1 to 10 cover -1 to 0 in ninths and 10 to 20
    // cover 0 to 1 in tenths, e.g. 1 → -1.0, 15 → 0.5, 20 → 1.0.
    const double expected = s <= 10 ? (s - 10) / 9.0 : (s - 10) / 10.0;
    EXPECT_DOUBLE_EQ(d, expected);
    EXPECT_GE(d, -1.0);
    EXPECT_LE(d, 1.0);
    EXPECT_EQ(PointerSpeedFromDesktopSpeed(d), s);
    // A desktop that stores the value as a float still reads back the same speed.
    EXPECT_EQ(PointerSpeedFromDesktopSpeed(static_cast<float>(d)), s);
  }
}

TEST(PointerUnits, speed_desktopValuesBetweenStepsAndOutOfRange) {
  // Values outside -1 to 1 clamp to steps 1 and 20, and values between steps round to the nearest.
  // 0.06 is 0.6 tenths, so 11; 0.04 is 0.4 tenths, so 10. -0.45 is -4.05 ninths, so 10 - 4 = 6;
  // -0.06 is -0.54 ninths, so 9.
  const struct {
    double desktop;
    int speed;
  } cases[] = {{-1.0, 1},  {0.0, 10},   {1.0, 20},  {-5.0, 1}, {3.0, 20}, {0.04, 10},
               {0.06, 11}, {-0.05, 10}, {-0.06, 9}, {0.5, 15}, {-0.45, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(PointerSpeedFromDesktopSpeed(c.desktop), c.speed) << c.desktop;
  }
}

TEST(PointerUnits, acceleration_profileNamesAndFlags) {
  EXPECT_EQ(AccelProfileName(true), "adaptive");
  EXPECT_EQ(AccelProfileName(false), "flat");
  EXPECT_EQ(AccelerationFromProfileName("adaptive"), true);
  // "default" reads as acceleration on; a name the code does not know, such as "custom", gives
  // nullopt.
  EXPECT_EQ(AccelerationFromProfileName("default"), true);
  EXPECT_EQ(AccelerationFromProfileName("flat"), false);
  EXPECT_EQ(AccelerationFromProfileName("custom"), std::nullopt);

  const AccelProfileFlags on = AccelProfileFlagsFor(true);
  const AccelProfileFlags off = AccelProfileFlagsFor(false);
  // A flag array cut to its first two or three entries is still read. A pattern that is neither on
  // nor off, such as (0, 0, 1), or a single entry gives nullopt.
  EXPECT_EQ(AccelerationFromProfileFlags(std::span(on).first(2)), true);
  EXPECT_EQ(AccelerationFromProfileFlags(std::span(off).first(3)), false);
  const int custom[] = {0, 0, 1};
  const int tooFew[] = {1};
  EXPECT_EQ(AccelerationFromProfileFlags(custom), std::nullopt);
  EXPECT_EQ(AccelerationFromProfileFlags(tooFew), std::nullopt);
}

}  // namespace
}  // namespace qv
