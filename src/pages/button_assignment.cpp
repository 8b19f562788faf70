// Giving the mouse buttons their functions from the Buttons page's menu.

#include "pages/button_assignment.h"

#include <array>
#include <string>

namespace qv {
namespace {

constexpr int kDpiDecreaseButton = 5;  // Btn6
constexpr int kDpiCycleButton = 6;     // Btn7

struct DialogEntry {
  std::string_view entry;
  SetupDialog dialog;
};
constexpr std::array<DialogEntry, 3> kDialogEntries = {{
    {"HotKey", {0, "skin_shortcut.ini"}},
    {"MouseBtnRepeat", {1, "skin_fire_click.ini"}},
    {"KeyboardRepeat", {2, "skin_fire_button.ini"}},
}};

}  // namespace

std::optional<int> ButtonOfControl(std::string_view name) {
  for (std::string_view prefix : {"Btn", "BtnExt"}) {
    if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) continue;
    const char digit = name.back();
    if (digit >= '1' && digit <= '0' + kButtonCount) return digit - '1';
  }
  return std::nullopt;
}

bool OtherButtonClicksLeft(const ProfileRecord& profile, int button) {
  for (int b = 0; b < kButtonCount; ++b) {
    if (b != button && profile.Action(b).TextId() == kLeftClickTextId) return true;
  }
  return false;
}

DpiEntries DpiEntriesFor(int button) {
  // The increase entry has its function but no button that offers it.
  return DpiEntries{.cycle = button == kDpiCycleButton,
                    .increase = false,
                    .decrease = button == kDpiDecreaseButton};
}

std::optional<SetupDialog> SetupDialogOf(std::string_view entry) {
  for (const DialogEntry& d : kDialogEntries) {
    if (d.entry == entry) return d.dialog;
  }
  return std::nullopt;
}

void ButtonAssignment::Click(TSkin& page, TSkinButton& control) {
  const std::optional<int> button = ButtonOfControl(control.Name);
  if (!button) return;
  // Taking away the last left click would leave the user without a way to click.
  if (!OtherButtonClicksLeft(c_.profiles.Current(), *button)) {
    (void)c_.window.ShowSkinMessageIds(kLeftClickNeededMessage, -1, -1);
    return;
  }
  c_.menu.ShowDpiEntries(DpiEntriesFor(*button));
  c_.menu.OpenButtonMenu(*button, page, control.BaseRect);
  c_.pages.MainSkinsMouseLeave();
}

bool ButtonAssignment::Assign(int button, const ActionTemplate& entry) {
  if (button < 0 || button >= kButtonCount) return false;
  if (const auto dialog = SetupDialogOf(entry.name)) {
    if (!AssignWithDialog(button, entry, *dialog)) return false;
  } else {
    // The first 41 bytes belong to the dialogs' functions and stay for the next time.
    c_.profiles.Current().SetAction(button, entry.block);
  }
  c_.content.RefreshButtonLabels(button);
  return true;
}

bool ButtonAssignment::AssignWithDialog(int button, const ActionTemplate& entry,
                                        const SetupDialog& dialog) {
  if (!openSetup_) return false;
  ButtonAction work = c_.profiles.Current().Button(button);
  // The same function again edits what the button holds; another one starts from the template.
  if (work.Action().TextId() != entry.block.TextId()) work.SetAction(entry.block);
  if (openSetup_(dialog.mode, dialog.skinFile, work) != kSetupConfirmed) return false;
  c_.profiles.Current().SetButton(button, work);
  return true;
}

}  // namespace qv
