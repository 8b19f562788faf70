#include "device/battery_level.h"

#include <cstdint>

namespace qv {
namespace {

// Settings can hold any int: the arithmetic runs in 64 bits so no product overflows.
std::int64_t Place(std::int64_t offset, std::int64_t span, std::int64_t scale) {
  return offset * scale / span;
}

}  // namespace

std::optional<BatteryReading> PlaceBatteryReading(const BatteryConstants& c, int raw) {
  // A range that is empty or reversed gives no level at all rather than a guess.
  if (c.validMax <= c.validMin || c.maxVol < c.minVol || c.minVol < 0) return std::nullopt;
  if (raw < c.validMin || raw > c.validMax) return std::nullopt;
  const std::int64_t offset = std::int64_t{raw} - c.validMin;
  const std::int64_t span = std::int64_t{c.validMax} - c.validMin;
  const std::int64_t volts =
      std::int64_t{c.minVol} + Place(offset, span, std::int64_t{c.maxVol} - c.minVol);
  return BatteryReading{.percent = static_cast<int>(Place(offset, span, 100)),
                        .centiVolts = static_cast<int>(volts)};
}

int StepBatteryPercent(int percent) {
  if (percent <= 0) return 0;
  if (percent >= 100) return 100;
  return (percent + 2) / 5 * 5;
}

bool BatteryLevel::Reading(int raw) {
  std::optional<BatteryReading> placed = PlaceBatteryReading(constants_, raw);
  if (!placed) return false;
  placed->percent = StepBatteryPercent(placed->percent);
  if (!shown_) {
    shown_ = placed;
    candidate_.reset();
    return true;
  }
  if (placed->percent == shown_->percent) {
    // The voltage follows within the step; the level stays.
    shown_->centiVolts = placed->centiVolts;
    candidate_.reset();
    return false;
  }
  if (candidate_ && candidate_->percent == placed->percent) {
    shown_ = placed;
    candidate_.reset();
    return true;
  }
  candidate_ = placed;
  return false;
}

void BatteryLevel::Forget() {
  shown_.reset();
  candidate_.reset();
}

BatteryWarning::BatteryWarning(int thresholdPercent)
    : threshold_(thresholdPercent < 0     ? 0
                 : thresholdPercent > 100 ? 100
                                          : thresholdPercent) {}

bool BatteryWarning::Level(int percent) {
  if (percent > threshold_ + kRearmMargin) armed_ = true;
  if (!armed_ || percent >= threshold_) return false;
  armed_ = false;
  return true;
}

}  // namespace qv
