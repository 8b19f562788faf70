/*
 * Turns the current profile's button functions into the Buttons page's label texts, and passes
 * page clicks and Sensitivity refreshes on to hooks that are set later. A function whose kind
 * carries its own data gets its label from the label hook, keyed by setup-window mode. Any other
 * function shows its language text. An unset hook makes its call do nothing or yields an empty
 * label.
 */
#include "pages/main_page_content.h"

#include "base/utf16.h"

namespace qv {
namespace {

// The setup window's label modes of the functions that carry their own data.
int LabelMode(int kind) {
  // Kind 2 gives mode 0, 9 gives 1, 3 gives 2 and 7 gives 4. Any other kind gives -1, which
  // ButtonLabel reads as "use the language text".
  switch (kind) {
    case 2:
      return 0;  // hot key
    case 9:
      return 1;  // mouse-click repeat
    case 3:
      return 2;  // key repeat
    case 7:
      return 4;  // macro
    default:
      return -1;
  }
}

}  // namespace

void MainPageContent::ButtonsPageClick(TSkin& page, TSkinButton& control) {
  if (buttonsClick_) buttonsClick_(page, control);
}

void MainPageContent::SensitivityPageClick(TSkin& page, TSkinButton& control) {
  if (sensitivityClick_) sensitivityClick_(page, control);
}

std::u16string MainPageContent::ButtonLabel(int button) const {
  const ButtonAction action = profiles_.Current().Button(button);
  const int mode = LabelMode(action.Action().Kind());
  if (mode >= 0) return buttonLabelText_ ? buttonLabelText_(mode, action) : std::u16string();
  return Utf8ToUtf16(uiText_(action.Action().TextId()));
}

void MainPageContent::RefreshButtonLabels(int button) {
  TSkin* page = pages_.PageSkin(kPageButtons);
  if (page == nullptr) return;
  // With -1, every button from 0 to kButtonCount - 1 is refreshed. An out-of-range button writes
  // nothing. Button 2 sets both Btn3 and BtnExt3 to one label.
  const int first = button < 0 ? 0 : button;
  const int last = button < 0 ? kButtonCount - 1 : button;
  for (int b = first; b <= last && b < kButtonCount; ++b) {
    const std::u16string label = ButtonLabel(b);
    page->SetButtonText("Btn" + std::to_string(b + 1), label);
    page->SetButtonText("BtnExt" + std::to_string(b + 1), label);
  }
}

void MainPageContent::RefreshLevelDisplay() {
  if (levelRefresh_) levelRefresh_();
}

void MainPageContent::RefreshAll() {
  if (sensitivityRefresh_) sensitivityRefresh_();
  RefreshButtonLabels(-1);
}

}  // namespace qv
