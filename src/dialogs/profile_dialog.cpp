// The profile dialog.

#include "dialogs/profile_dialog.h"

#include <array>
#include <utility>

#include "base/utf16.h"
#include "skin/dialog_keys.h"

namespace qv {
namespace {

// Passed as the mask key when RunProfileDialog places the skin window.
constexpr Colour kWhite = 0xFFFFFF;
// The caption beside the Create and Edit controls that open the dialog.
constexpr int kTextGameProfile = 87;
// DialogKeyPressed hands these lists to DialogKeyControl: the Confirm key looks among kOkNames,
// every other dialog key among kCancelNames.
constexpr std::array<std::string_view, 1> kOkNames = {"OK"};
constexpr std::array<std::string_view, 2> kCancelNames = {"Cancel", "Exit"};
constexpr Colour kSilver = 0xC0C0C0;
constexpr Colour kTurquoise = 0xD6D836;
constexpr int kTextOk = 80;
constexpr int kTextCancel = 81;

// Windows games run through Wine or Proton are .exe files; native ones carry the execute bit.
FileDialogOptions ProgramBrowser(const std::string& currentPath) {
  // The browser opens on the path edit's current text, so a second browse starts from the program
  // already chosen.
  FileDialogOptions options;
  options.defaultExtension = ".exe";
  options.filter = "Programs|*.exe|All files|*";
  options.executablesInFirstFilter = true;
  options.initialFile = currentPath;
  return options;
}

}  // namespace

// The edits stay hidden until PlaceEdit shows them during a run. The access hooks read skin_ when
// they are called, so between runs they see nullptr. The title hook gives an empty text when no
// uiText is set.
TFormEdit::TFormEdit(FormEditPorts ports, FormEditContext context)
    : p_(ports), c_(std::move(context)) {
  p_.nameEdit.SetVisible(false);
  p_.pathEdit.SetVisible(false);
  p_.window.SetDialogKeyHandler([this](DialogKey key) { DialogKeyPressed(key); });
  access_ = std::make_unique<SkinAccess>(
      p_.window,
      DialogAccessHooks([this] { return skin_.get(); }, c_.pictureName,
                        [this] { return c_.uiText ? c_.uiText(kTextGameProfile) : std::string(); },
                        true));
}

TFormEdit::~TFormEdit() {
  // SkinAccess goes first because its hooks call into this object. The key handler captures this,
  // so it is cleared before the skin it reads is destroyed.
  access_.reset();
  p_.window.SetDialogKeyHandler({});
  skin_.reset();
}

int TFormEdit::RunProfileDialog(std::string_view skinFile,
                                const std::optional<std::u16string>& name,
                                const std::optional<std::u16string>& path) {
  skin_.reset();
  SkinPlatform platform = c_.platform;
  // When given, the main window's font serves both the skin and the two edits placed below.
  if (c_.mainWindowFont) platform.fontName = c_.mainWindowFont();
  skin_ = TSkin::CreateSkin(
      platform, c_.skinFolder, skinFile, p_.window,
      [this](TSkin& skin, TSkinButton& control) { DialogClick(skin, control); }, 0, 0);
  // Without a skin nothing is shown and the edits stay hidden, so the caller only sees a cancel.
  if (!skin_) return kProfileDialogCancel;
  // Task switchers show the dialog by this title; the skin draws none.
  if (c_.uiText) p_.window.SetTitle(c_.uiText(kTextGameProfile));
  skin_->PlaceSkinWindow({.reference = c_.mainWindowBounds ? c_.mainWindowBounds() : PixelRect{},
                          .centre = true,
                          .maskKey = kWhite});
  // This step and the two placements dereference skin_, so they must follow the check above.
  SetButtonCaptions();
  PlaceEdit(p_.nameEdit, "Profile name", kProfileNameUnits, platform.fontName);
  PlaceEdit(p_.pathEdit, "Gaming path to executeable", kGamePathUnits, platform.fontName);
  // A missing name or path shows as an empty edit.
  p_.nameEdit.SetText(Utf16ToUtf8(name.value_or(u"")));
  p_.pathEdit.SetText(Utf16ToUtf8(path.value_or(u"")));
  // The focus lands once the window is shown; asking now lets the window give it on showing.
  p_.nameEdit.Focus(true);
  // SkinAccess re-reads the skin through its hook here and again after the reset below, so it
  // follows the skin's lifetime.
  access_->Refresh();
  const int result = p_.window.RunModal(kProfileDialogCancel);
  // The edits are hidden but keep their texts, which NameText and PathText read after the run.
  p_.nameEdit.SetVisible(false);
  p_.pathEdit.SetVisible(false);
  skin_.reset();
  access_->Refresh();
  return result;
}

// The two buttons read as the message box's and the setup window's do, in the chosen language.
void TFormEdit::SetButtonCaptions() {
  if (!c_.uiText) return;
  const TSkinFontSpec lit{.size = 12, .style = kFontBold, .colour = kTurquoise};
  const CaptionStates button{.align = Align::Centre,
                             .normal = {.size = 12, .style = kFontBold, .colour = kSilver},
                             .over = lit,
                             .down = lit};
  skin_->SetCaptionStates("OK", Utf8ToUtf16(c_.uiText(kTextOk)), button);
  skin_->SetCaptionStates("Cancel", Utf8ToUtf16(c_.uiText(kTextCancel)), button);
}

// Sets the max length first, so it holds even when the skin lacks the control and the edit stays
// hidden. Otherwise it takes the control's font size and colours, covers it, and hides the skin
// control underneath.
void TFormEdit::PlaceEdit(NativeEdit& edit, std::string_view control, int maxUnits,
                          const std::string& fontName) {
  edit.SetMaxLength(maxUnits);
  const auto placement = skin_->PlaceControlOver(control);
  if (!placement) return;
  skin_->SetButtonVisible(control, false);
  edit.SetFont(fontName, placement->fontSize);
  edit.SetColors(placement->textColour, placement->backColour);
  // EditRect uses the edit's font height, so SetFont must come first.
  edit.SetGeometry(placement->EditRect(edit.FontHeight()));
  edit.SetVisible(true);
  edit.BringToFront();
}

std::u16string TFormEdit::NameText() const {
  return Utf8ToUtf16(p_.nameEdit.Text());
}

std::u16string TFormEdit::PathText() const {
  return Utf8ToUtf16(p_.pathEdit.Text());
}

void TFormEdit::Close() {
  // skin_ is set only from a successful CreateSkin until the reset after RunModal, so a call
  // between runs does nothing.
  if (skin_) p_.window.EndModal(kProfileDialogCancel);
}

void TFormEdit::Browse() {
  // A cancelled browser gives no file and leaves the path unchanged.
  if (const auto file = p_.files.ChooseOpen(ProgramBrowser(p_.pathEdit.Text()))) {
    p_.pathEdit.SetText(*file);
  }
}

void TFormEdit::DialogClick(TSkin&, TSkinButton& control) {
  if (control.Name == "browser1") {
    Browse();
  } else if (control.Name == "OK") {
    p_.window.EndModal(kProfileDialogOk);
  } else if (control.Name == "Cancel" || control.Name == "Exit") {
    p_.window.EndModal(kProfileDialogCancel);
  }
}

void TFormEdit::DialogKeyPressed(DialogKey key) {
  // Keys are ignored between runs. A control that is found goes through DialogClick, so a key acts
  // as a click on it would.
  if (!skin_) return;
  TSkinButton* control = key == DialogKey::Confirm ? DialogKeyControl(*skin_, kOkNames)
                                                   : DialogKeyControl(*skin_, kCancelNames);
  if (control != nullptr) DialogClick(*skin_, *control);
}

std::optional<std::pair<std::u16string, std::u16string>> RunProfileDialog(
    TFormEdit& dialog, const std::optional<std::u16string>& name,
    const std::optional<std::u16string>& path) {
  // Only kProfileDialogOk yields the texts; a cancel, or a skin that cannot be made, gives none.
  if (dialog.RunProfileDialog(kProfileSkinFile, name, path) != kProfileDialogOk) {
    return std::nullopt;
  }
  // The record's fields cut longer texts (a browsed path may be longer than the edit takes).
  return std::pair{dialog.NameText(), dialog.PathText()};
}

}  // namespace qv
