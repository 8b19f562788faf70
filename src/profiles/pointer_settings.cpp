/*
 * Applies a profile's four pointer options through the backend and reports one PointerStep per
 * option. Each helper works in the same order: it checks the profile value's range where there is
 * one, reads the desktop's current value, and returns Unchanged when the reading is not mixed and
 * already matches. Only then does it write. ReadPointerSettings takes the same four readings
 * without changing anything, and PointerStepText names a step for output.
 */
#include "profiles/pointer_settings.h"

#include "base/pointer_units.h"

namespace qv {
namespace {

// Turns the backend's write result into the step that is reported.
PointerStep Changed(bool setOk) {
  return setOk ? PointerStep::Set : PointerStep::SetFailed;
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

// The thresholds stay as the desktop reports them; only the on/off value changes. Any
// non-zero byte means on, so a profile holding 2 is not rewritten on every apply.
PointerStep ApplyAcceleration(std::uint8_t enhance, PointerSettingsBackend& backend) {
  const PointerReading<MouseAcceleration> current = backend.GetAcceleration();
  if (!current.Ok()) return PointerStep::Skipped;
  // A mixed reading is rewritten even when its value agrees with the profile.
  if (!current.mixed && (current.value.acceleration != 0) == (enhance != 0)) {
    return PointerStep::Unchanged;
  }
  // Starts from the reading so the write carries the other fields unchanged and the profile byte
  // exactly as stored (2 stays 2, not 1).
  MouseAcceleration wanted = current.value;
  wanted.acceleration = enhance;
  return Changed(backend.SetAcceleration(wanted));
}

PointerStep ApplySpeed(int speed, PointerSettingsBackend& backend) {
  if (!InRange(speed, kPointerSpeedMin, kPointerSpeedMax)) return PointerStep::Skipped;
  const PointerReading<int> current = backend.GetSpeed();
  if (!current.Ok()) return PointerStep::Skipped;
  if (!current.mixed && current.value == speed) return PointerStep::Unchanged;
  return Changed(backend.SetSpeed(speed));
}

PointerStep ApplyDoubleClickTime(int ms, PointerSettingsBackend& backend) {
  if (!InRange(ms, kDoubleClickTimeMin, kDoubleClickTimeMax)) return PointerStep::Skipped;
  const PointerReading<int> current = backend.GetDoubleClickTime();
  if (!current.Ok()) return PointerStep::Skipped;
  if (!current.mixed && current.value == ms) return PointerStep::Unchanged;
  return Changed(backend.SetDoubleClickTime(ms));
}

// The line count is checked even when the target is page scrolling: a profile with no valid
// line count leaves the wheel alone.
PointerStep ApplyWheel(int lines, bool onePage, PointerSettingsBackend& backend) {
  if (!InRange(lines, kWheelLinesMin, kWheelLinesMax)) return PointerStep::Skipped;
  const int target = onePage ? kWheelPageScroll : lines;
  const PointerReading<int> current = backend.GetWheelLines();
  if (!current.Ok()) return PointerStep::Skipped;
  if (!current.mixed && current.value == target) return PointerStep::Unchanged;
  return Changed(backend.SetWheelLines(target));
}

}  // namespace

PointerApplyOutcome ApplyPointerSettings(const ProfileRecord& profile,
                                         PointerSettingsBackend& backend) {
  PointerApplyOutcome outcome;
  // The options are applied one after another and independently: a skip or failed write on one
  // does not stop the next.
  outcome.acceleration = ApplyAcceleration(profile.EnhancePrecision(), backend);
  outcome.speed = ApplySpeed(profile.PointerSpeed(), backend);
  outcome.doubleClickTime = ApplyDoubleClickTime(profile.DoubleClickTime(), backend);
  outcome.wheel = ApplyWheel(profile.WheelLines(), profile.WheelOnePage() != 0, backend);
  return outcome;
}

PointerSnapshot ReadPointerSettings(PointerSettingsBackend& backend) {
  PointerSnapshot snapshot;
  snapshot.acceleration = backend.GetAcceleration();
  snapshot.speed = backend.GetSpeed();
  snapshot.doubleClickTime = backend.GetDoubleClickTime();
  snapshot.wheelLines = backend.GetWheelLines();
  return snapshot;
}

const char* PointerStepText(PointerStep step) {
  switch (step) {
    case PointerStep::Skipped:
      return "skipped";
    case PointerStep::Unchanged:
      return "unchanged";
    case PointerStep::Set:
      return "set";
    case PointerStep::SetFailed:
      return "set failed";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

}  // namespace qv
