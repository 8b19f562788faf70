#pragma once
// The skinned question box: a borderless modal window drawn from "skin_message.ini" with a
// title, a message of one or two lines and OK and Cancel. One exists for the whole program and
// is reused; its skin lives only while it is shown.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/form_window.h"
#include "skin/skin.h"
#include "skin/skin_access.h"

namespace qv {

inline constexpr int kMessageOk = 1;
inline constexpr int kMessageCancel = 2;
inline constexpr std::string_view kMessageSkinFile = "skin_message.ini";

struct FormHintContext {
  SkinPlatform platform;  // its font name is replaced by the main window's
  std::filesystem::path skinFolder;
  std::function<std::string(int)> uiText;
  std::function<PixelRect()> mainWindowBounds;
  std::function<std::string()> mainWindowFont;
  // Names of the controls that show only a picture, in the language in use.
  std::function<std::string(std::string_view)> pictureName = {};
};

class TFormHint {
 public:
  TFormHint(FormWindow& window, FormHintContext context);
  ~TFormHint();
  TFormHint(const TFormHint&) = delete;
  TFormHint& operator=(const TFormHint&) = delete;

  // 1 for OK, 2 for Cancel; 2 at once, showing nothing, when the skin cannot be made.
  [[nodiscard]] int ShowMessageBox(std::string_view file, const std::string& message,
                                   std::string title, const std::string& secondLine);
  // Ends a box that is showing, as Cancel.
  void Close();

  // The skin while the box is shown; nullptr otherwise.
  [[nodiscard]] TSkin* MessageSkin() const { return skin_.get(); }
  [[nodiscard]] SkinAccess& Access() { return *access_; }

 private:
  void MessageClick(TSkin& skin, TSkinButton& control);
  void DialogKeyPressed(DialogKey key);

  FormWindow& window_;
  FormHintContext c_;
  std::unique_ptr<TSkin> skin_;
  std::string title_;
  std::unique_ptr<SkinAccess> access_;
};

// ShowMessageBox on the program's box with "skin_message.ini".
[[nodiscard]] int ShowSkinMessage(TFormHint& hint, const std::string& message,
                                  const std::string& secondLine, const std::string& title);
// The same with language texts; a TextId of -1 gives the empty text.
[[nodiscard]] int ShowSkinMessageIds(TFormHint& hint, const std::function<std::string(int)>& uiText,
                                     int message, int secondLine, int title);

}  // namespace qv
