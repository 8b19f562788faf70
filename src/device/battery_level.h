#pragma once
// The mouse's battery as the user sees it: the raw readings of its 0x75 reports placed in the
// range config.ini gives for them, shown in steps of 5 % that move only when two readings in a
// row agree, and the one warning when the level runs low.

#include <cstdint>
#include <optional>

namespace qv {

// The constants of config.ini that say how to read the raw value.
struct BatteryConstants {
  int validMin = 0;    // "BatteryValidMin": the lowest raw reading that means anything
  int validMax = 249;  // "BatteryValidMax": the highest, a full battery
  int minVol = 300;    // "BatteryMinVol": the voltage of an empty battery, hundredths of a volt
  int maxVol = 420;    // "BatteryMaxVol": the voltage of a full one
};

// What is shown: the level in percent, a multiple of 5 in 0..100, and the estimated voltage in
// hundredths of a volt.
struct BatteryReading {
  int percent = 0;
  int centiVolts = 0;
  friend bool operator==(const BatteryReading&, const BatteryReading&) = default;
};

// Where a raw reading lies: its exact place in the range as a percentage (not yet stepped) and
// as a voltage; none when the reading is outside the range or the constants make no range.
[[nodiscard]] std::optional<BatteryReading> PlaceBatteryReading(const BatteryConstants& constants,
                                                                int raw);
// The percentage rounded to the nearest step of 5.
[[nodiscard]] int StepBatteryPercent(int percent);

// The level of the receiver in use. Starts, and after an unplug starts again, with no level.
class BatteryLevel {
 public:
  explicit BatteryLevel(BatteryConstants constants = {}) : constants_(constants) {}

  void SetConstants(const BatteryConstants& constants) { constants_ = constants; }
  // A raw reading from the mouse; true when the shown level changed. The first valid reading
  // shows at once; after that a new step shows when the next reading lands on it again, so a
  // reading that jitters around a step's edge does not flicker.
  bool Reading(int raw);
  // The receiver went away: its level is not known any more.
  void Forget();
  [[nodiscard]] const std::optional<BatteryReading>& Shown() const { return shown_; }

 private:
  BatteryConstants constants_;
  std::optional<BatteryReading> shown_;
  std::optional<BatteryReading> candidate_;
};

// The low-battery warning: once when the level falls under the threshold, and again only after
// the level has been more than 10 % above the threshold. It outlives unplugs: a level that was
// already warned about is not warned about again when the receiver comes back.
class BatteryWarning {
 public:
  static constexpr int kRearmMargin = 10;

  // A threshold of 0 or less never warns; one above 100 is 100.
  explicit BatteryWarning(int thresholdPercent);
  // The level shown now; true when the warning is due.
  [[nodiscard]] bool Level(int percent);
  [[nodiscard]] int Threshold() const { return threshold_; }

 private:
  int threshold_;
  bool armed_ = true;
};

}  // namespace qv
