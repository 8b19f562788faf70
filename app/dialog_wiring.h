#pragma once
// The skinned dialogs joined to the main window, the same on every system: the programs' own
// wiring makes the windows and edits of their platform and hands them in here.

#include <filesystem>
#include <string>
#include <string_view>

#include "dialogs/profile_dialog.h"
#include "dialogs/setup_window.h"
#include "shell/accessible_names.h"
#include "shell/language_tables.h"
#include "shell/main_window.h"

namespace qv {

// What every skinned dialog takes from the main window: its texts, place and font.
template <class Context>
[[nodiscard]] Context DialogContext(Cursor& cursor, TextRenderer& text, EventLoop& loop,
                                    const std::filesystem::path& skinFolder,
                                    const FormWindow& mainWindow, TForm1& form) {
  return Context{
      .platform = SkinPlatform{&cursor, &text, &loop, form.FontName()},
      .skinFolder = skinFolder,
      .uiText = [](int id) { return Language().UiText(id); },
      .mainWindowBounds = [&mainWindow] { return mainWindow.Bounds(); },
      .mainWindowFont = [&form] { return form.FontName(); },
      .pictureName =
          [](std::string_view control) { return PictureControlName(control, Language()); },
  };
}

inline void ConnectDialogs(TForm1& form, TFormSetup& setup, TFormEdit& profileDialog) {
  form.SetProfileDialog([&profileDialog](const std::u16string& name, const std::u16string& path) {
    return RunProfileDialog(profileDialog, name, path);
  });
  form.SetInstallKeyboardHook([&setup](bool on) { setup.Hook().InstallKeyboardHook(on); });
  form.SetKeyboardHookSwitch(
      [&setup](bool on, bool remember) { setup.Hook().SetKeyboardHook(on, remember); });
  form.SetDialogsClose([&setup, &profileDialog] {
    setup.Close();
    profileDialog.Close();
  });
  form.SetSetupWindow([&setup](int mode, std::string_view skinFile, ButtonAction& work) {
    return setup.OpenSetupWindow(mode, skinFile, work);
  });
  form.Content().SetButtonLabelText([&setup](int mode, const ButtonAction& action) {
    return setup.ButtonLabelText(mode, action);
  });
  form.Content().RefreshButtonLabels(-1);
}

// The dialogs go before the main window: its shut-down must not reach them after they are gone.
inline void DisconnectDialogs(TForm1& form) {
  form.SetInstallKeyboardHook({});
  form.SetKeyboardHookSwitch({});
  form.SetDialogsClose({});
  form.SetProfileDialog({});
  form.SetSetupWindow({});
  form.Content().SetButtonLabelText({});
}

}  // namespace qv
