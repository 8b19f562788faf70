// Fuzz target for the battery arithmetic: any constants config.ini may hold and any readings.
// No division by zero, no overflow (the sanitizers see both), and a shown level always in range.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "device/battery_level.h"

namespace {

int TakeInt(const std::uint8_t*& data, std::size_t& size) {
  std::int32_t value = 0;
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::BatteryConstants constants;
  constants.validMin = TakeInt(data, size);
  constants.validMax = TakeInt(data, size);
  constants.minVol = TakeInt(data, size);
  constants.maxVol = TakeInt(data, size);
  qv::BatteryLevel level(constants);
  qv::BatteryWarning warning(TakeInt(data, size));
  while (size > 0) {
    // Byte readings as the mouse sends them; 0xFF is followed by any int.
    const std::uint8_t byte = data[0];
    ++data;
    --size;
    const int raw = byte == 0xFF ? TakeInt(data, size) : byte;
    if (level.Reading(raw) && !level.Shown()) __builtin_trap();
    if (const auto& shown = level.Shown()) {
      if (shown->percent < 0 || shown->percent > 100 || shown->percent % 5 != 0) __builtin_trap();
      if (shown->centiVolts < constants.minVol || shown->centiVolts > constants.maxVol)
        __builtin_trap();
      (void)warning.Level(shown->percent);
    }
  }
  return 0;
}
