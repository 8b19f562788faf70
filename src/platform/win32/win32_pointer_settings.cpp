/*
 * Reads and writes the system mouse settings through SystemParametersInfoW behind the
 * PointerSettingsBackend interface, using one private class. Its getters turn a failed call into
 * PointerReading::Failed, and its setters return whether the call succeeded. Every setter passes
 * kPersistAndBroadcast, so a change is written to the user profile and announced to the other
 * top-level windows. The wheel count is translated in both directions between the system's
 * WHEEL_PAGESCROLL and the profile's kWheelPageScroll.
 */
#include "platform/win32/win32_pointer_settings.h"

#include <windows.h>

#include <cstdint>
#include <limits>

namespace qv::win32 {
namespace {

constexpr UINT kPersistAndBroadcast = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

class Win32PointerSettings final : public PointerSettingsBackend {
 public:
  std::string_view Name() const override { return "windows"; }

  PointerReading<MouseAcceleration> GetAcceleration() override {
    // SPI_GETMOUSE fills three ints in a fixed order: the first threshold, the second threshold,
    // then the acceleration level.
    int values[3] = {};
    if (SystemParametersInfoW(SPI_GETMOUSE, 0, values, 0) == 0) {
      return PointerReading<MouseAcceleration>::Failed();
    }
    return PointerReading<MouseAcceleration>::Of(
        {.threshold1 = values[0], .threshold2 = values[1], .acceleration = values[2]});
  }
  bool SetAcceleration(const MouseAcceleration& value) override {
    int values[3] = {value.threshold1, value.threshold2, value.acceleration};
    return SystemParametersInfoW(SPI_SETMOUSE, 0, values, kPersistAndBroadcast) != 0;
  }

  PointerReading<int> GetSpeed() override {
    int speed = 0;
    if (SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0) == 0) {
      return PointerReading<int>::Failed();
    }
    return PointerReading<int>::Of(speed);
  }
  bool SetSpeed(int speed) override {
    // Windows takes the speed as the value itself in pvParam; Wine reads uiParam: both get it.
    auto* asPointer = reinterpret_cast<void*>(static_cast<std::intptr_t>(speed));
    return SystemParametersInfoW(SPI_SETMOUSESPEED, static_cast<UINT>(speed), asPointer,
                                 kPersistAndBroadcast) != 0;
  }

  PointerReading<int> GetDoubleClickTime() override {
    // GetDoubleClickTime has no failure result, so this reading is never Failed.
    return PointerReading<int>::Of(static_cast<int>(::GetDoubleClickTime()));
  }
  bool SetDoubleClickTime(int ms) override {
    return SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, static_cast<UINT>(ms), nullptr,
                                 kPersistAndBroadcast) != 0;
  }

  PointerReading<int> GetWheelLines() override {
    UINT lines = 0;
    if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) == 0) {
      return PointerReading<int>::Failed();
    }
    return PointerReading<int>::Of(WheelLinesFromSystem(lines));
  }
  bool SetWheelLines(int lines) override {
    // The reverse of WheelLinesFromSystem: kWheelPageScroll goes back to WHEEL_PAGESCROLL, and any
    // other count is passed as it is.
    const UINT value = lines == kWheelPageScroll ? WHEEL_PAGESCROLL : static_cast<UINT>(lines);
    return SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, value, nullptr, kPersistAndBroadcast) !=
           0;
  }
};

}  // namespace

int WheelLinesFromSystem(unsigned int lines) {
  constexpr auto kLargestCount = static_cast<unsigned int>(std::numeric_limits<int>::max());
  // For example, 3 stays 3, while both UINT_MAX (from Windows) and 2147483647 (from Wine) become
  // kWheelPageScroll.
  return lines >= kLargestCount ? kWheelPageScroll : static_cast<int>(lines);
}

std::unique_ptr<PointerSettingsBackend> CreateWin32PointerSettings() {
  return std::make_unique<Win32PointerSettings>();
}

}  // namespace qv::win32
