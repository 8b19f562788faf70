#pragma once
// The setup window TFormSetup: one borderless skinned window, made once at start-up and reused,
// that edits a copy of one button's record in the hot-key, mouse-click-repeat or
// keyboard-key-repeat dialog. Its key field takes keys through the keyboard capture.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "dialogs/function_dialogs.h"
#include "dialogs/keyboard_hook.h"
#include "platform/form_window.h"
#include "platform/key_names.h"
#include "platform/keyboard_source.h"
#include "platform/native_edit.h"
#include "platform/popup_menu.h"
#include "profiles/profile_record.h"
#include "skin/skin.h"
#include "skin/skin_access.h"

namespace qv {

inline constexpr int kSetupOk = 1;
inline constexpr int kSetupCancel = 2;

// The skin description file of a mode; empty for a mode without a dialog.
[[nodiscard]] std::string_view SetupSkinFile(int mode);

struct SetupWindowPorts {
  FormWindow& window;
  NativeEdit& speedEdit;     // CenterEditSpeed
  NativeEdit& repeatEdit;    // CenterEditRepeat
  NativeEdit& keyboardEdit;  // CenterEditKeyboard
  PopupMenu& list;           // the drop-down list of mouse buttons
  KeyboardSource& keyboard;
  KeyNames& keyNames;
};

struct SetupWindowContext {
  SkinPlatform platform;  // its font name is replaced by the main window's
  std::filesystem::path skinFolder;
  std::function<std::string(int)> uiText;
  std::function<PixelRect()> mainWindowBounds;
  std::function<std::string()> mainWindowFont;
  // Names of the controls that show only a picture, in the language in use.
  std::function<std::string(std::string_view)> pictureName = {};
};

class TFormSetup final : private KeyCaptureTarget {
 public:
  TFormSetup(const SetupWindowPorts& ports, SetupWindowContext context);
  ~TFormSetup() override;
  TFormSetup(const TFormSetup&) = delete;
  TFormSetup& operator=(const TFormSetup&) = delete;

  // Shows the dialog of `mode` modally over a copy of `action`, drawn from `skinFile` (empty:
  // the mode's own); on kSetupOk the whole record is overwritten with the edited one.
  // kSetupCancel at once when the skin is missing.
  [[nodiscard]] int OpenSetupWindow(int mode, std::string_view skinFile, ButtonAction& action);
  // The label of a button whose function one of the dialogs set, or a macro; the window need
  // not be open.
  [[nodiscard]] std::u16string ButtonLabelText(int mode, const ButtonAction& action) const;
  // Stops the capture and ends the dialog with `result`.
  void CloseSetupWindow(int result);
  // Ends a dialog that is open, as cancelled.
  void Close();

  [[nodiscard]] KeyboardHook& Hook() { return hook_; }
  // While open; nullptr otherwise.
  [[nodiscard]] TSkin* SetupSkin() const { return skin_.get(); }
  [[nodiscard]] SkinAccess& Access() { return *access_; }
  [[nodiscard]] int Mode() const { return mode_; }
  [[nodiscard]] const ButtonAction& WorkingAction() const { return workingAction_; }
  [[nodiscard]] KeyIndex CapturedKey() const { return capturedKey_; }
  [[nodiscard]] int ListTag() const { return listTag_; }

  void ShowWorkingAction();
  [[nodiscard]] bool EncodeWorkingAction();

 private:
  // KeyCaptureTarget
  [[nodiscard]] bool CaptureWindowActive() const override;
  [[nodiscard]] bool CaptureFieldFocused() const override;
  void ShowCapturedKey(const std::string& name, KeyIndex key) override;

  void SetUpEdits();
  void NumberChanged(NativeEdit& edit, int min, int max);
  void PlaceEdit(NativeEdit& edit, std::string_view element);
  void LayOutMode();
  void SetCommonTexts();
  void ShowKey(const ShownKey& key);
  void ShowModifiers(bool none, const std::array<bool, kModifierCount>& checked);

  void DialogKeyPressed(DialogKey key);
  void ElementClick(TSkin& skin, TSkinButton& control);
  void HotKeyClick(const TSkinButton& control);
  void RebuildList();
  void DropDownList(const TSkinButton& control);
  void ListChoice(int line);

  SetupWindowPorts p_;
  SetupWindowContext c_;
  KeyboardHook hook_;
  std::unique_ptr<TSkin> skin_;
  std::unique_ptr<SkinAccess> access_;
  std::string fontName_;
  std::string title_;
  int mode_ = kSetupHotKey;
  ButtonAction workingAction_{};
  KeyIndex capturedKey_ = kKeyIndexNone;  // the key field's tag
  int listTag_ = 0;                       // the drop-down list's tag
  std::map<int, int> listLines_;          // menu entry id -> line
  int listWidth_ = 0;
};

}  // namespace qv
