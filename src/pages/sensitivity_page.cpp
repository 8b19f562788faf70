// The Sensitivity page's click handler and refreshes.

#include "pages/sensitivity_page.h"

#include <array>
#include <optional>
#include <string>

namespace qv {
namespace {

// The control ranges of the pointer speed and double-click sliders and spins, and the stored
// values at their ends; values past either end are clamped to these ends in both directions.
constexpr int kSlowestPointer = -5;
constexpr int kFastestPointer = 5;
constexpr std::int32_t kSlowestPointerSpeed = 1;
constexpr std::int32_t kFastestPointerSpeed = 20;
constexpr std::int32_t kMiddlePointerSpeed = 10;
constexpr int kFastestDoubleClick = 0;
constexpr int kSlowestDoubleClick = 10;
constexpr std::int32_t kShortestDoubleClickMs = 200;
constexpr std::int32_t kLongestDoubleClickMs = 900;
constexpr std::int32_t kDoubleClickStepMs = 70;

struct RateControl {
  std::string_view name;
  std::uint8_t rate;
};
// Each polling-rate radio with the byte that Click stores for it; the names match those
// PollingRateControl returns, so a stored byte of 1, 2, 4 or 8 shows on the radio that set it.
constexpr std::array<RateControl, 4> kRates = {{
    {"125Hz", 1},
    {"250Hz", 2},
    {"500Hz", 4},
    {"1000Hz", 8},
}};

// n of a control named prefix + n, n in 1..6; none for any other name.
std::optional<int> NumberedControl(std::string_view name, std::string_view prefix) {
  // The exact length keeps prefixes apart: "DPICheck3" is nine characters, so it never matches the
  // prefix "DPI", which needs four.
  if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  const char digit = name.back();
  // Only one digit is read, from '1' up to kDpiLevelCount; "Mode0" or "Mode9" give none.
  if (digit < '1' || digit > '0' + kDpiLevelCount) return std::nullopt;
  return digit - '0';
}

std::string Numbered(std::string_view prefix, int n) {
  return std::string(prefix) + std::to_string(n);
}

}  // namespace

std::int32_t PointerSpeedFromControl(int value) {
  if (value <= kSlowestPointer) return kSlowestPointerSpeed;
  if (value >= kFastestPointer) return kFastestPointerSpeed;
  // Example: control 3 gives 2*3+10 = 16, and -4 gives 2; -5 is clamped to 1 rather than computed
  // as 0.
  return 2 * value + kMiddlePointerSpeed;
}

int PointerSpeedControl(std::int32_t speed) {
  if (speed <= kSlowestPointerSpeed) return kSlowestPointer;
  if (speed >= kFastestPointerSpeed) return kFastestPointer;
  // Example: 16 gives 3 and 15 gives 2, while 5 gives -2. Odd speeds lose their half step toward
  // the middle, so they do not survive a round trip.
  return (speed - kMiddlePointerSpeed) / 2;  // C++ division truncates toward zero
}

std::int32_t DoubleClickTimeFromControl(int value) {
  if (value <= kFastestDoubleClick) return kShortestDoubleClickMs;
  if (value >= kSlowestDoubleClick) return kLongestDoubleClickMs;
  // Example: control 4 gives 200 + 70*4 = 480 ms; 10 is clamped to 900, which the formula also
  // gives.
  return kShortestDoubleClickMs + kDoubleClickStepMs * value;
}

int DoubleClickTimeControl(std::int32_t milliseconds) {
  if (milliseconds <= kShortestDoubleClickMs) return kFastestDoubleClick;
  if (milliseconds >= kLongestDoubleClickMs) return kSlowestDoubleClick;
  // Example: 480 ms gives 4, and 550 ms gives 350/70 = 5; times between steps round down.
  return (milliseconds - kShortestDoubleClickMs) / kDoubleClickStepMs;
}

std::string_view PollingRateControl(std::uint8_t rate) {
  switch (rate) {
    case 1:
      return "125Hz";
    case 2:
      return "250Hz";
    case 8:
      return "1000Hz";
    default:
      // Byte 4 and every byte the mouse does not know show on the 500Hz radio.
      return "500Hz";
  }
}

void SensitivityPage::Click(TSkin& page, TSkinButton& control) {
  if (DpiClick(control)) return;
  if (PointerClick(page, control)) return;
  if (WheelClick(page, control)) return;
  // Reached only when no group above claimed the control; a name that no rule knows changes
  // nothing.
  for (const RateControl& r : kRates) {
    if (control.Name == r.name) {
      profiles_.Current().SetPollingRate(r.rate);
      return;
    }
  }
}

bool SensitivityPage::DpiClick(TSkinButton& control) {
  ProfileRecord& profile = profiles_.Current();
  if (auto n = NumberedControl(control.Name, "Mode")) {
    // "Mode1".."ModeN" select levels 0..N-1 in the profile.
    profile.SetSelectedLevel(static_cast<std::uint8_t>(*n - 1));
    RefreshLevelDisplay();
    return true;
  }
  if (auto n = NumberedControl(control.Name, "DPICheck")) {
    // The whole level is read, its enabled byte changed and written back, so its DPI step stays as
    // it was.
    DpiLevel level = profile.Level(*n - 1);
    level.enabled = control.Checked ? 1 : 0;
    profile.SetLevel(*n - 1, level);
    RefreshLevelDisplay();
    return true;
  }
  if (auto n = NumberedControl(control.Name, "DPI")) {
    profile.SetLevelStep(*n - 1, static_cast<std::uint8_t>(control.Value));
    // The sliders are redrawn from the profile, so a slider value beyond the used levels shows as
    // its wrapped step.
    RefreshDpiSliders();
    return true;
  }
  return false;
}

bool SensitivityPage::PointerClick(TSkin& page, const TSkinButton& control) {
  ProfileRecord& profile = profiles_.Current();
  const std::string_view name = control.Name;
  if (name == "Enhance pointer precision") {
    profile.SetEnhancePrecision(control.Checked ? 1 : 0);
  } else if (name == "Slider Pointer Speed") {
    profile.SetPointerSpeed(PointerSpeedFromControl(control.Value));
    // Slider and spin mirror each other: the one clicked sets the profile and the other is set to
    // the same control value.
    page.SetSpinValue("Spin Pointer Speed", control.Value);
  } else if (name == "Spin Pointer Speed") {
    profile.SetPointerSpeed(PointerSpeedFromControl(control.Value));
    page.SetSliderValue("Slider Pointer Speed", control.Value);
  } else if (name == "Spin Double Click Speed") {
    profile.SetDoubleClickTime(DoubleClickTimeFromControl(control.Value));
    page.SetSliderValue("Slider Double Click Speed", control.Value);
  } else if (name == "Slider Double Click Speed") {
    profile.SetDoubleClickTime(DoubleClickTimeFromControl(control.Value));
    page.SetSpinValue("Spin Double Click Speed", control.Value);
  } else {
    return false;
  }
  return true;
}

bool SensitivityPage::WheelClick(TSkin& page, const TSkinButton& control) {
  ProfileRecord& profile = profiles_.Current();
  const std::string_view name = control.Name;
  if (name == "Radio one page" || name == "Radio scrollspeed_ON_OFF") {
    // Either radio leads to the state of "Radio one page" on the page rather than the clicked
    // control, and ShowWheelOnePage then sets the other radio to the opposite.
    const bool onePage = page.IsButtonChecked("Radio one page");
    profile.SetWheelOnePage(onePage ? 1 : 0);
    ShowWheelOnePage(page, onePage);
  } else if (name == "Scroll speed") {
    profile.SetWheelLines(control.Value);
    page.SetSpinValue("Spin scroll speed", control.Value);
  } else if (name == "Spin scroll speed") {
    profile.SetWheelLines(control.Value);
    page.SetSliderValue("Scroll speed", control.Value);
  } else {
    return false;
  }
  return true;
}

void SensitivityPage::RefreshLevelDisplay() {
  TSkin* page = pages_.PageSkin(kPageSensitivity);
  // Pages are built when first opened, so before that there is nothing to refresh; the profile
  // still holds the value.
  if (page == nullptr) return;
  // The modulo wraps a stored byte beyond the used levels, such as one from an imported file, onto
  // a radio that exists.
  const int level = profiles_.Current().SelectedLevel() % kUsedDpiLevelCount;
  page->SetButtonChecked(Numbered("Mode", level + 1), true);
}

void SensitivityPage::RefreshPollingRate() {
  if (TSkin* page = pages_.PageSkin(kPageSensitivity)) {
    page->SetButtonChecked(PollingRateControl(profiles_.Current().PollingRate()), true);
  }
  RefreshLevelDisplay();
}

void SensitivityPage::RefreshDpiSliders() {
  TSkin* page = pages_.PageSkin(kPageSensitivity);
  if (page == nullptr) return;
  const ProfileRecord& profile = profiles_.Current();
  for (int k = 0; k < kDpiLevelCount; ++k) {
    // Every level's slider is set, including levels past the used count, each to its step wrapped
    // like the selected level.
    page->SetSliderValue(Numbered("DPI", k + 1), profile.Level(k).dpiStep % kUsedDpiLevelCount);
  }
}

void SensitivityPage::RefreshAll() {
  RefreshDpiSliders();
  RefreshPollingRate();
  // The pointer part needs the page itself; the two calls above check for it on their own.
  if (TSkin* page = pages_.PageSkin(kPageSensitivity)) RefreshPointer(*page);
}

void SensitivityPage::RefreshPointer(TSkin& page) {
  const ProfileRecord& profile = profiles_.Current();
  // The enabled bytes are stored by the check boxes; showing them keeps the boxes truthful.
  for (int k = 0; k < kDpiLevelCount; ++k) {
    page.SetButtonChecked(Numbered("DPICheck", k + 1), profile.Level(k).enabled != 0);
  }
  page.SetButtonChecked("Enhance pointer precision", profile.EnhancePrecision() != 0);
  // Spin and slider get the same clamped value, so they agree even when the stored speed is
  // outside 1..20.
  const int speed = PointerSpeedControl(profile.PointerSpeed());
  page.SetSpinValue("Spin Pointer Speed", speed);
  page.SetSliderValue("Slider Pointer Speed", speed);
  const int doubleClick = DoubleClickTimeControl(profile.DoubleClickTime());
  page.SetSpinValue("Spin Double Click Speed", doubleClick);
  page.SetSliderValue("Slider Double Click Speed", doubleClick);
  ShowWheelOnePage(page, profile.WheelOnePage() != 0);
  page.SetSpinValue("Spin scroll speed", profile.WheelLines());
  page.SetSliderValue("Scroll speed", profile.WheelLines());
}

void SensitivityPage::ShowWheelOnePage(TSkin& page, bool onePage) {
  // The two radios are always set as a pair, so exactly one of them shows checked.
  page.SetButtonChecked("Radio one page", onePage);
  page.SetButtonChecked("Radio scrollspeed_ON_OFF", !onePage);
}

}  // namespace qv
