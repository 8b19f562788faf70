// The setup window: opening it over a button's record, its layout over the skin, the element
// handler, the number edits and the drop-down list of mode 1.

#include "dialogs/setup_window.h"

#include <array>
#include <utility>

#include "base/utf16.h"
#include "skin/dialog_keys.h"

namespace qv {
namespace {

// Passed as the mask key when OpenSetupWindow places the skin window.
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kSilver = 0xC0C0C0;
constexpr Colour kTurquoise = 0xD6D836;  // RGB(54, 216, 214)
// Three characters for the speed and repeat edits; NumberChanged then clamps the value to its
// range.
constexpr int kEditMaxLength = 3;

constexpr int kTextOk = 80;
constexpr int kTextCancel = 81;
constexpr int kTextButton = 92;
constexpr int kTextLoops = 63;
constexpr int kTextLoopsHint = 65;
constexpr int kTextMacroSelect = 93;
constexpr int kTextLeftClick = 77;
constexpr int kMouseLines = 3;

// Skins name their buttons in several ways, so each list holds all the spellings. ElementClick
// matches any of them, and DialogKeyPressed picks among them through DialogKeyControl.
constexpr std::array<std::string_view, 3> kOkNames = {"OK", "BUTTON_OK", "Ok"};
constexpr std::array<std::string_view, 5> kCancelNames = {"Cancel", "BUTTON_CANCEL", "Cancle",
                                                          "Exit", "BUTTON_EXIT"};
// Index m here matches kModifierFlags[m] and index m of the modifier arrays used by ShowModifiers
// and EncodeWorkingAction.
constexpr std::array<std::string_view, kModifierCount> kModifierElements = {"Ctrl", "Shift", "Alt",
                                                                            "Win+"};
constexpr std::string_view kNoneElement = "None";

struct ModeFacts {
  std::string_view skinFile;
  int title;
};
// Indexed by mode value. The title is a uiText id used both for the window title and the "Caption
// Title" element.
constexpr std::array<ModeFacts, 3> kModes = {{
    {"skin_shortcut.ini", 19},
    {"skin_fire_click.ini", 18},
    {"skin_fire_button.ini", 17},
}};

template <std::size_t N>
bool NameIn(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

bool CapturesKeys(int mode) {
  // Only these two modes use the key field, and so the keyboard capture.
  return mode == kSetupHotKey || mode == kSetupKeyRepeat;
}

}  // namespace

std::string_view SetupSkinFile(int mode) {
  // A mode outside kModes gives an empty view, which OpenSetupWindow turns into no skin and a
  // cancel.
  if (mode < 0 || mode >= static_cast<int>(kModes.size())) return {};
  return kModes[static_cast<std::size_t>(mode)].skinFile;
}

// hook_ gets this object as its KeyCaptureTarget. The list's chosen handler maps menu ids to lines
// through listLines_ and ignores ids it does not know, such as those from a list that has since
// been rebuilt.
TFormSetup::TFormSetup(const SetupWindowPorts& ports, SetupWindowContext context)
    : p_(ports), c_(std::move(context)), hook_(ports.keyboard, ports.keyNames, *this) {
  SetUpEdits();
  p_.window.SetDialogKeyHandler([this](DialogKey key) { DialogKeyPressed(key); });
  access_ = std::make_unique<SkinAccess>(
      p_.window, DialogAccessHooks([this] { return skin_.get(); }, c_.pictureName,
                                   [this] { return title_; }, true));
  p_.list.SetChosenHandler([this](int id) {
    const auto line = listLines_.find(id);
    if (line != listLines_.end()) ListChoice(line->second);
  });
}

TFormSetup::~TFormSetup() {
  // SkinAccess and both handlers capture this, so they are torn down before the skin they reach.
  access_.reset();
  p_.window.SetDialogKeyHandler({});
  p_.list.SetChosenHandler({});
  skin_.reset();
}

void TFormSetup::SetUpEdits() {
  // The speed and repeat edits share length, centring and character filter; only their clamping
  // ranges differ.
  for (NativeEdit* edit : {&p_.speedEdit, &p_.repeatEdit}) {
    edit->SetMaxLength(kEditMaxLength);
    edit->SetCentered(true);
    edit->SetCharacterFilter(NumberEditAccepts);
    edit->SetVisible(false);
  }
  p_.speedEdit.SetChangeHandler([this] { NumberChanged(p_.speedEdit, kMinSpeed, kMaxSpeed); });
  p_.repeatEdit.SetChangeHandler([this] { NumberChanged(p_.repeatEdit, 0, kMaxRepeatCount); });
  p_.keyboardEdit.SetCentered(true);
  // Read-only, so its text changes only through ShowKey and ShowCapturedKey, which also set
  // capturedKey_.
  p_.keyboardEdit.SetReadOnly(true);
  p_.keyboardEdit.SetVisible(false);
}

void TFormSetup::NumberChanged(NativeEdit& edit, int min, int max) {
  // Setting the text calls this again, with a text that then stays.
  if (auto clamped = ClampNumberText(edit.Text(), min, max)) edit.SetText(*clamped);
}

int TFormSetup::OpenSetupWindow(int mode, std::string_view skinFile, ButtonAction& action) {
  skin_.reset();
  fontName_ = c_.mainWindowFont ? c_.mainWindowFont() : c_.platform.fontName;
  SkinPlatform platform = c_.platform;
  platform.fontName = fontName_;
  // A non-empty skinFile overrides the mode's own file.
  const std::string_view file = skinFile.empty() ? SetupSkinFile(mode) : skinFile;
  if (!file.empty()) {
    skin_ = TSkin::CreateSkin(
        platform, c_.skinFolder, file, p_.window,
        [this](TSkin& skin, TSkinButton& control) { ElementClick(skin, control); }, 0, 0);
  }
  // The mode, the working copy and the list are set even when the skin fails, so Mode() and
  // WorkingAction() reflect this call. The caller's action is written only at the end, on
  // kSetupOk.
  mode_ = mode;
  workingAction_ = action;
  RebuildList();
  if (!skin_) return kSetupCancel;

  skin_->PlaceSkinWindow({.reference = c_.mainWindowBounds ? c_.mainWindowBounds() : PixelRect{},
                          .centre = true,
                          .maskKey = kWhite});
  // The window is reused across modes, so every edit is hidden before LayOutMode shows those of
  // this mode.
  for (NativeEdit* edit : {&p_.speedEdit, &p_.repeatEdit, &p_.keyboardEdit})
    edit->SetVisible(false);
  LayOutMode();
  SetCommonTexts();
  // Task switchers show the dialog by the title it shows.
  if (mode_ >= 0 && mode_ < static_cast<int>(kModes.size())) {
    title_ = c_.uiText(kModes[static_cast<std::size_t>(mode_)].title);
    p_.window.SetTitle(title_);
  }
  hook_.SetKeyboardHook(false, true);
  // A layout switched since the last opening names the keys its own way now.
  p_.keyNames.Reload();
  // Runs after layout and captions, so the working record's values land in edits that are already
  // placed and in check buttons that already exist.
  ShowWorkingAction();
  if (CapturesKeys(mode_)) {
    hook_.SetKeyboardHook(true, true);
    // The key field is where a user starts; it only takes keys while it has the focus.
    if (p_.keyboardEdit.Visible()) p_.keyboardEdit.Focus(false);
  }
  access_->Refresh();
  const int result = p_.window.RunModal(kSetupCancel);
  // Whatever ended the dialog, capture is off once it is gone.
  hook_.SetKeyboardHook(false, true);
  // On kSetupOk the caller's whole record is replaced; any other result leaves it untouched.
  if (result == kSetupOk) action = workingAction_;
  skin_.reset();
  access_->Refresh();
  return result;
}

void TFormSetup::PlaceEdit(NativeEdit& edit, std::string_view element) {
  // Without the named element the edit stays hidden from the loop above.
  const std::optional<ControlPlacement> place = skin_->PlaceControlOver(element);
  if (!place) return;
  edit.SetFont(fontName_, place->fontSize);
  edit.SetColors(place->textColour, place->backColour);
  edit.SetGeometry(place->EditRect(edit.FontHeight()));
  edit.SetVisible(true);
  edit.BringToFront();
}

void TFormSetup::LayOutMode() {
  switch (mode_) {
    case kSetupHotKey:
      // The hot-key dialog turns None and the modifier elements into check buttons.
      PlaceEdit(p_.keyboardEdit, "Single Key");
      skin_->MakeCheckButton(kNoneElement, -1);
      skin_->MakeCheckButtons(kModifierElements, -1);
      break;
    case kSetupMouseRepeat:
      // Here "btn" is not an edit: ElementClick opens the drop-down list from it in this mode, and
      // ListChoice writes the chosen line's text on it.
      PlaceEdit(p_.speedEdit, "speed");
      PlaceEdit(p_.repeatEdit, "times");
      break;
    case kSetupKeyRepeat:
      PlaceEdit(p_.keyboardEdit, "btn");
      PlaceEdit(p_.speedEdit, "speed");
      PlaceEdit(p_.repeatEdit, "times");
      break;
    default:
      break;
  }
}

void TFormSetup::SetCommonTexts() {
  const auto text = [this](int id) { return Utf8ToUtf16(c_.uiText(id)); };
  const TSkinFontSpec lit{.size = 12, .style = kFontBold, .colour = kTurquoise};
  const CaptionStates button{.align = Align::Centre,
                             .normal = {.size = 12, .style = kFontBold, .colour = kSilver},
                             .over = lit,
                             .down = lit};
  // Only the first three cancel names get the Cancel text; "Exit" and "BUTTON_EXIT" keep the
  // skin's own captions.
  for (std::string_view name : kOkNames) skin_->SetCaptionStates(name, text(kTextOk), button);
  for (std::string_view name : {"Cancel", "BUTTON_CANCEL", "Cancle"})
    skin_->SetCaptionStates(name, text(kTextCancel), button);
  // Labels are disabled captions in bold turquoise, with the alignment, size and wrapping given
  // per element.
  const auto caption = [this, &text](std::string_view name, int id, Align align, int size,
                                     bool wordWrap) {
    skin_->SetCaption(name, text(id),
                      {.align = align,
                       .font = {.size = size, .style = kFontBold, .colour = kTurquoise},
                       .disabled = true,
                       .wordWrap = wordWrap});
  };
  caption("Caption Button", kTextButton, Align::Right, 12, false);
  caption("Caption Times", kTextLoops, Align::Right, 12, false);
  caption("Caption Times Hint", kTextLoopsHint, Align::Left, 10, true);
  caption("Caption Macro Select", kTextMacroSelect, Align::Left, 10, false);
  if (mode_ >= 0 && mode_ < static_cast<int>(kModes.size()))
    caption("Caption Title", kModes[static_cast<std::size_t>(mode_)].title, Align::Left, 16, false);
}

void TFormSetup::ShowKey(const ShownKey& key) {
  // EncodeWorkingAction reads the key from capturedKey_, not from the shown name.
  p_.keyboardEdit.SetText(key.name);
  capturedKey_ = key.key;
}

void TFormSetup::ShowModifiers(bool none, const std::array<bool, kModifierCount>& checked) {
  // Between runs there are no buttons to set.
  if (!skin_) return;
  skin_->SetButtonChecked(kNoneElement, none);
  skin_->SetButtonsEnabled(kModifierElements, !none);
  // A checked None unchecks and disables every modifier on screen but leaves `checked` alone. For
  // example, none = true with Ctrl in `checked` shows Ctrl unchecked and greyed.
  for (int m = 0; m < kModifierCount; ++m) {
    skin_->SetButtonChecked(kModifierElements[static_cast<std::size_t>(m)],
                            !none && checked[static_cast<std::size_t>(m)]);
  }
}

void TFormSetup::ShowWorkingAction() {
  switch (mode_) {
    case kSetupHotKey: {
      const HotKeyState state = ShowHotKey(workingAction_, p_.keyNames);
      ShowKey(state.key);
      ShowModifiers(state.none, state.modifiers);
      break;
    }
    case kSetupMouseRepeat: {
      const MouseRepeatState state = ShowMouseRepeat(workingAction_);
      // ListChoice stores the line in listTag_ and puts its text on "btn".
      ListChoice(state.line);
      p_.speedEdit.SetText("0");
      p_.repeatEdit.SetText(std::to_string(state.count));
      break;
    }
    case kSetupKeyRepeat: {
      const KeyRepeatState state = ShowKeyRepeat(workingAction_, p_.keyNames);
      ShowKey(state.key);
      p_.speedEdit.SetText("0");
      p_.repeatEdit.SetText(std::to_string(state.count));
      break;
    }
    default:
      break;
  }
  // One repaint after all the elements have been set.
  if (skin_) skin_->RepaintSkin();
}

bool TFormSetup::EncodeWorkingAction() {
  switch (mode_) {
    case kSetupHotKey: {
      HotKeyState state;
      // Without a skin every check reads as false.
      state.none = skin_ && skin_->IsButtonChecked(kNoneElement);
      for (int m = 0; m < kModifierCount; ++m) {
        state.modifiers[static_cast<std::size_t>(m)] =
            skin_ && skin_->IsButtonChecked(kModifierElements[static_cast<std::size_t>(m)]);
      }
      state.key.key = capturedKey_;
      // A false result here or from EncodeKeyRepeat makes ElementClick close with kSetupCancel, so
      // a record that cannot be encoded never reaches the caller.
      return EncodeHotKey(workingAction_, state);
    }
    case kSetupMouseRepeat:
      // The mouse mode always succeeds; its button comes from listTag_, which ListChoice keeps
      // within range.
      EncodeMouseRepeat(workingAction_, listTag_, NumberEditValue(p_.repeatEdit.Text(), 0));
      return true;
    case kSetupKeyRepeat:
      return EncodeKeyRepeat(workingAction_, capturedKey_,
                             NumberEditValue(p_.repeatEdit.Text(), 0));
    default:
      return false;
  }
}

std::u16string TFormSetup::ButtonLabelText(int mode, const ButtonAction& action) const {
  // Works while the window is closed, since it needs only the key names and the texts.
  return qv::ButtonLabelText(mode, action, p_.keyNames, c_.uiText);
}

void TFormSetup::CloseSetupWindow(int result) {
  // Capture stops before the run ends, so no key reaches the field once the window is gone.
  hook_.SetKeyboardHook(false, true);
  p_.window.EndModal(result);
}

void TFormSetup::Close() {
  if (skin_) CloseSetupWindow(kSetupCancel);
}

// Capture

bool TFormSetup::CaptureWindowActive() const {
  // Capture applies only while the dialog is open and its window is in the foreground.
  return skin_ != nullptr && p_.window.IsForeground();
}

bool TFormSetup::CaptureFieldFocused() const {
  // In the mouse mode the field is hidden, so this stays false there.
  return p_.keyboardEdit.Visible() && p_.keyboardEdit.HasFocus();
}

void TFormSetup::ShowCapturedKey(const std::string& name, KeyIndex key) {
  p_.keyboardEdit.SetText(name);
  capturedKey_ = key;
}

// Keys

void TFormSetup::DialogKeyPressed(DialogKey key) {
  // A key field that captures takes every key, Return and Escape included.
  if (!skin_ || (hook_.Installed() && CaptureFieldFocused())) return;
  // Confirm goes to an OK-named element and any other dialog key to a cancel-named one. Both go
  // through ElementClick, so Confirm encodes the record just as a click on OK does.
  TSkinButton* control = key == DialogKey::Confirm ? DialogKeyControl(*skin_, kOkNames)
                                                   : DialogKeyControl(*skin_, kCancelNames);
  if (control != nullptr) ElementClick(*skin_, *control);
}

// Elements

void TFormSetup::ElementClick(TSkin&, TSkinButton& control) {
  // The OK and cancel names are checked before the mode-specific elements, so those names never
  // reach HotKeyClick.
  if (NameIn(kOkNames, control.Name)) {
    CloseSetupWindow(EncodeWorkingAction() ? kSetupOk : kSetupCancel);
  } else if (NameIn(kCancelNames, control.Name)) {
    CloseSetupWindow(kSetupCancel);
  } else if (mode_ == kSetupHotKey) {
    HotKeyClick(control);
  } else if (mode_ == kSetupMouseRepeat && control.Name == "btn") {
    DropDownList(control);
  }
}

void TFormSetup::HotKeyClick(const TSkinButton& control) {
  if (control.Name == kNoneElement) {
    // The modifiers are redrawn from the flags stored in the record, so turning None off brings
    // back earlier choices. If Ctrl was set, checking None greys Ctrl out, and unchecking None
    // shows Ctrl checked again.
    workingAction_.SetHotKeyFlag(ButtonAction::kNoModifier, control.Checked);
    std::array<bool, kModifierCount> checked{};
    for (int m = 0; m < kModifierCount; ++m) {
      checked[static_cast<std::size_t>(m)] =
          workingAction_.HotKeyFlagSet(kModifierFlags[static_cast<std::size_t>(m)]);
    }
    ShowModifiers(control.Checked, checked);
    skin_->RepaintSkin();
    return;
  }
  for (int m = 0; m < kModifierCount; ++m) {
    // Copies the element's check state into the flag at the same index.
    if (control.Name == kModifierElements[static_cast<std::size_t>(m)]) {
      workingAction_.SetHotKeyFlag(kModifierFlags[static_cast<std::size_t>(m)], control.Checked);
    }
  }
}

void TFormSetup::RebuildList() {
  // Rebuilt at every opening, with entries only in the mouse mode. Each new id is mapped to its
  // line for the chosen handler.
  p_.list.Clear();
  listLines_.clear();
  if (mode_ != kSetupMouseRepeat) return;
  for (int line = 0; line < kMouseLines; ++line) {
    const int id = p_.list.AddEntry(kMenuRoot, c_.uiText(kTextLeftClick + line));
    listLines_[id] = line;
    // Owner-drawn lines as wide as the element they drop from.
    p_.list.SetMeasure(id, [this](int, MenuItemSize proposed) {
      // Each line is at least listWidth_ - 18 wide and 19 high. An element 120 pixels wide gives
      // listWidth_ 119, so each line is at least 101 wide.
      return MenuItemSize{std::max(proposed.width, listWidth_ - 18), 19};
    });
  }
}

void TFormSetup::DropDownList(const TSkinButton& control) {
  // The list opens one pixel in from the element's left edge, at its bottom, in screen terms:
  // window position plus skin image offset plus element rect.
  const PixelRect& r = control.MainPart.rect;
  const PixelRect bounds = p_.window.Bounds();
  const PixelPoint origin = skin_->SkinImage().Position();
  listWidth_ = r.right - r.left - 1;
  (void)p_.list.Popup(bounds.left + origin.x + r.left + 1, bounds.top + origin.y + r.bottom);
}

void TFormSetup::ListChoice(int line) {
  if (line < 0 || line >= kMouseLines) line = 0;
  listTag_ = line;
  // The tag is kept even without a skin, so EncodeWorkingAction still sees the line.
  if (!skin_) return;
  skin_->SetButtonText("btn", Utf8ToUtf16(c_.uiText(kTextLeftClick + line)));
  skin_->RepaintSkin();
}

}  // namespace qv
