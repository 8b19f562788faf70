#pragma once
// The Windows mouse settings through SystemParametersInfoW, in the profile's own units (the
// speed is Windows' own 1..20 scale). Every change is stored in the user's profile and
// broadcast to the running programs.

#include <memory>

#include "platform/pointer_settings_backend.h"

namespace qv::win32 {

[[nodiscard]] std::unique_ptr<PointerSettingsBackend> CreateWin32PointerSettings();

// SPI_GETWHEELSCROLLLINES' answer in the profile's units: kWheelPageScroll for a page per
// notch. Windows answers WHEEL_PAGESCROLL (UINT_MAX); Wine reads the same registry text through
// a signed conversion that stops at INT_MAX, so every count from INT_MAX up is a page.
[[nodiscard]] int WheelLinesFromSystem(unsigned int lines);

}  // namespace qv::win32
