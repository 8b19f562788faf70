/*
 * Maps the twenty profile speeds linearly onto the desktops' -1..1 range, with a different step
 * size on each side of 10, and rounds back to the nearest speed. Acceleration on/off maps to GNOME
 * profile names and to libinput profile flags, and both read back as nullopt when they say neither
 * on nor off.
 */
#include "base/pointer_units.h"

#include <cmath>

namespace qv {
namespace {

// With the neutral speed 10 there are nine steps down to 1 and ten up to 20.
constexpr double kStepsBelow = kPointerSpeedNeutral - kPointerSpeedMin;  // 9
constexpr double kStepsAbove = kPointerSpeedMax - kPointerSpeedNeutral;  // 10

}  // namespace

// The division is in double because the step counts are double. Examples: 1 gives -9/9 = -1, 15
// gives 5/10 = 0.5, 20 gives 1. Speeds outside 1..20 are not clamped: 0 gives -10/9.
double DesktopSpeedFromPointerSpeed(int speed) {
  const int offset = speed - kPointerSpeedNeutral;
  return offset <= 0 ? offset / kStepsBelow : offset / kStepsAbove;
}

int PointerSpeedFromDesktopSpeed(double desktopSpeed) {
  if (std::isnan(desktopSpeed)) return kPointerSpeedNeutral;
  // Infinities are clamped like any other out-of-range value.
  const double d = desktopSpeed < -1.0 ? -1.0 : (desktopSpeed > 1.0 ? 1.0 : desktopSpeed);
  const double steps = d <= 0 ? d * kStepsBelow : d * kStepsAbove;
  // lround rounds halves away from zero: 0.55 gives 5.5 steps, rounded to 6, so speed 16; -0.5
  // gives -4.5, rounded to -5, so speed 5.
  return kPointerSpeedNeutral + static_cast<int>(std::lround(steps));
}

std::string_view AccelProfileName(bool on) {
  return on ? "adaptive" : "flat";
}

std::optional<bool> AccelerationFromProfileName(std::string_view name) {
  if (name == "adaptive" || name == "default") return true;
  if (name == "flat") return false;
  return std::nullopt;
}

// Exactly one of adaptive and flat is set; custom is 0 in both.
AccelProfileFlags AccelProfileFlagsFor(bool on) {
  return on ? AccelProfileFlags{1, 0, 0} : AccelProfileFlags{0, 1, 0};
}

std::optional<bool> AccelerationFromProfileFlags(std::span<const int> flags) {
  if (flags.size() < 2) return std::nullopt;
  // Adaptive wins when both are set; when neither is (custom only, or all zero) the state is
  // unknown.
  if (flags[0] != 0) return true;
  if (flags[1] != 0) return false;
  return std::nullopt;
}

}  // namespace qv
