#pragma once
// The Sensitivity page: its controls turned into the current profile's DPI, polling-rate and
// pointer bytes, and those bytes shown on its controls. The profile record is the only copy of
// the values; the page keeps none of its own and sends nothing.

#include <cstdint>
#include <string_view>

#include "pages/main_pages.h"
#include "profiles/profile_files.h"

namespace qv {

// Control value to stored value and back. The stored side may hold anything an imported file
// brings; it is shown clamped to the control's range.
[[nodiscard]] std::int32_t PointerSpeedFromControl(int value);        // -5..5 to 1..20
[[nodiscard]] int PointerSpeedControl(std::int32_t speed);            // 1..20 to -5..5
[[nodiscard]] std::int32_t DoubleClickTimeFromControl(int value);     // 0..10 to 200..900 ms
[[nodiscard]] int DoubleClickTimeControl(std::int32_t milliseconds);  // 200..900 ms to 0..10
// The radio of a polling-rate byte; rates the mouse does not know show as 500 Hz.
[[nodiscard]] std::string_view PollingRateControl(std::uint8_t rate);

class SensitivityPage {
 public:
  SensitivityPage(MainPages& pages, ProfileStore& profiles) : pages_(pages), profiles_(profiles) {}

  // The page's click handler: the first rule matching the control decides.
  void Click(TSkin& page, TSkinButton& control);

  void RefreshLevelDisplay();
  // Also refreshes the level display.
  void RefreshPollingRate();
  void RefreshDpiSliders();
  // Everything of this page; the button labels are the Buttons page's.
  void RefreshAll();

 private:
  [[nodiscard]] bool DpiClick(TSkinButton& control);
  [[nodiscard]] bool PointerClick(TSkin& page, const TSkinButton& control);
  [[nodiscard]] bool WheelClick(TSkin& page, const TSkinButton& control);
  void RefreshPointer(TSkin& page);
  // The two wheel controls stand for one byte: exactly one of them shows checked.
  static void ShowWheelOnePage(TSkin& page, bool onePage);

  MainPages& pages_;
  ProfileStore& profiles_;
};

}  // namespace qv
