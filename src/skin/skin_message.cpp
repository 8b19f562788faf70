// The skinned question box.

#include "skin/skin_message.h"

#include <array>
#include <utility>

#include "base/utf16.h"
#include "skin/dialog_keys.h"

namespace qv {
namespace {

constexpr Colour kHighlight = 0xD6D836;
constexpr Colour kGrey = 0xC0C0C0;
constexpr Colour kWhite = 0xFFFFFF;
// Text ids passed to uiText for the default title and the two button captions.
constexpr int kTextWarning = 61;
constexpr int kTextOk = 80;
constexpr int kTextCancel = 81;
// Controls tried by DialogKeyControl for the confirm key and the others; BUTTON_EXIT counts as
// Cancel here too, as it does in MessageClick.
constexpr std::array<std::string_view, 1> kOkNames = {"BUTTON_OK"};
constexpr std::array<std::string_view, 2> kCancelNames = {"BUTTON_CANCEL", "BUTTON_EXIT"};

}  // namespace

// The key handler and the access hooks capture this; the destructor removes them in reverse order
// before the skin goes, so no callback reaches a half-destroyed box.
TFormHint::TFormHint(FormWindow& window, FormHintContext context)
    : window_(window), c_(std::move(context)) {
  window_.SetDialogKeyHandler([this](DialogKey key) { DialogKeyPressed(key); });
  access_ = std::make_unique<SkinAccess>(
      window_,
      DialogAccessHooks([this] { return skin_.get(); }, c_.pictureName, [this] { return title_; }));
}

TFormHint::~TFormHint() {
  access_.reset();
  window_.SetDialogKeyHandler({});
  skin_.reset();
}

int TFormHint::ShowMessageBox(std::string_view file, const std::string& message, std::string title,
                              const std::string& secondLine) {
  // Any earlier skin is dropped before the next is made, so only one exists at a time.
  skin_.reset();
  SkinPlatform platform = c_.platform;
  if (c_.mainWindowFont) platform.fontName = c_.mainWindowFont();
  skin_ = TSkin::CreateSkin(
      platform, c_.skinFolder, file, window_,
      [this](TSkin& skin, TSkinButton& control) { MessageClick(skin, control); }, 0, 0);
  // When the skin cannot be made, the box answers Cancel without running a modal loop.
  if (!skin_) return kMessageCancel;
  skin_->PlaceSkinWindow({.reference = c_.mainWindowBounds ? c_.mainWindowBounds() : PixelRect{},
                          .centre = true,
                          .maskKey = kWhite});

  // An empty title becomes the language's warning text. The same text goes to the window title and
  // to title_, which the access hooks read.
  if (title.empty()) title = c_.uiText(kTextWarning);
  // Task switchers show the box by the title it shows.
  window_.SetTitle(title);
  title_ = title;
  // The second line is joined with a newline; wordWrap and fitText let the Message caption hold
  // both lines.
  const std::string text = secondLine.empty() ? message : message + "\n" + secondLine;
  const TSkinFontSpec highlight{.size = 12, .style = kFontBold, .colour = kHighlight};
  skin_->SetCaption("Caption Title", Utf8ToUtf16(title),
                    {.align = Align::Left,
                     .font = {.size = 16, .style = kFontBold, .colour = kHighlight},
                     .disabled = true,
                     .fitText = true});
  skin_->SetCaption("Message", Utf8ToUtf16(text),
                    {.align = Align::Centre,
                     .font = {.size = 14, .style = kFontBold, .colour = kHighlight},
                     .disabled = true,
                     .wordWrap = true,
                     .fitText = true});
  // Only OK and Cancel get captions; a BUTTON_EXIT control keeps whatever the skin draws.
  for (auto [name, id] :
       {std::pair{"BUTTON_OK", kTextOk}, std::pair{"BUTTON_CANCEL", kTextCancel}}) {
    skin_->SetCaptionStates(name, Utf8ToUtf16(c_.uiText(id)),
                            {.align = Align::Centre,
                             .normal = {.size = 12, .style = kFontBold, .colour = kGrey},
                             .over = highlight,
                             .down = highlight});
  }
  // The access refresh happens once the skin is complete, and again after the skin is reset, so
  // the hooks then see nullptr.
  access_->Refresh();
  const int result = window_.RunModal(kMessageCancel);
  skin_.reset();
  access_->Refresh();
  return result;
}

// Acts only while ShowMessageBox holds a skin; otherwise there is no modal loop to end.
void TFormHint::Close() {
  if (skin_) window_.EndModal(kMessageCancel);
}

// Clicks on any other control leave the box open.
void TFormHint::MessageClick(TSkin&, TSkinButton& control) {
  if (control.Name == "BUTTON_CANCEL" || control.Name == "BUTTON_EXIT") {
    window_.EndModal(kMessageCancel);
  } else if (control.Name == "BUTTON_OK") {
    window_.EndModal(kMessageOk);
  }
}

// Confirm looks for OK, and every other dialog key looks for Cancel or Exit. The result goes
// through MessageClick, as a click would.
void TFormHint::DialogKeyPressed(DialogKey key) {
  if (!skin_) return;
  TSkinButton* control = key == DialogKey::Confirm ? DialogKeyControl(*skin_, kOkNames)
                                                   : DialogKeyControl(*skin_, kCancelNames);
  if (control != nullptr) MessageClick(*skin_, *control);
}

int ShowSkinMessage(TFormHint& hint, const std::string& message, const std::string& secondLine,
                    const std::string& title) {
  return hint.ShowMessageBox(kMessageSkinFile, message, title, secondLine);
}

int ShowSkinMessageIds(TFormHint& hint, const std::function<std::string(int)>& uiText, int message,
                       int secondLine, int title) {
  // A negative id gives the empty text without calling uiText.
  const auto text = [&uiText](int id) { return id < 0 ? std::string() : uiText(id); };
  return ShowSkinMessage(hint, text(message), text(secondLine), text(title));
}

}  // namespace qv
