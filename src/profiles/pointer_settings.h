#pragma once
// Applying a profile's pointer settings to the desktop: acceleration, speed, double-click
// time, wheel, in that order. Each option changes only when the profile's value is in range
// and differs from what the desktop reports; a setting the desktop lacks or cannot read is
// left alone, and a failed change is not retried.

#include "platform/pointer_settings_backend.h"
#include "profiles/profile_record.h"

namespace qv {

inline constexpr int kDoubleClickTimeMin = 200;
inline constexpr int kDoubleClickTimeMax = 900;
inline constexpr int kWheelLinesMin = 1;
inline constexpr int kWheelLinesMax = 10;

// What happened to one option, for the log and the command-line tool.
enum class PointerStep {
  Skipped,    // out of range, not available, or the read failed
  Unchanged,  // the desktop already has the value
  Set,
  SetFailed,
};

struct PointerApplyOutcome {
  PointerStep acceleration = PointerStep::Skipped;
  PointerStep speed = PointerStep::Skipped;
  PointerStep doubleClickTime = PointerStep::Skipped;
  PointerStep wheel = PointerStep::Skipped;
};

PointerApplyOutcome ApplyPointerSettings(const ProfileRecord& profile,
                                         PointerSettingsBackend& backend);

// The four readings as the desktop reports them.
struct PointerSnapshot {
  PointerReading<MouseAcceleration> acceleration;
  PointerReading<int> speed;
  PointerReading<int> doubleClickTime;
  PointerReading<int> wheelLines;
};

[[nodiscard]] PointerSnapshot ReadPointerSettings(PointerSettingsBackend& backend);

[[nodiscard]] const char* PointerStepText(PointerStep step);

}  // namespace qv
