#pragma once
// The profile dialog TFormEdit: a small skinned window with the profile's name and the path of
// its game, each in an edit laid over its skin control, and a browser for the game's program.
// One exists for the whole program; its skin lives only while it runs.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_dialogs.h"
#include "platform/form_window.h"
#include "platform/native_edit.h"
#include "skin/skin.h"
#include "skin/skin_access.h"

namespace qv {

inline constexpr int kProfileDialogOk = 1;
inline constexpr int kProfileDialogCancel = 2;
inline constexpr std::string_view kProfileSkinFile = "skin_profile.ini";
inline constexpr int kProfileNameUnits = 20;
inline constexpr int kGamePathUnits = 520;

struct FormEditPorts {
  FormWindow& window;
  NativeEdit& nameEdit;  // TntEditName
  NativeEdit& pathEdit;  // TntEditExeName
  FileDialogs& files;
};

struct FormEditContext {
  SkinPlatform platform;  // its font name is replaced by the main window's
  std::filesystem::path skinFolder;
  std::function<std::string(int)> uiText;  // the chosen language's texts
  std::function<PixelRect()> mainWindowBounds;
  std::function<std::string()> mainWindowFont;
  // Names of the controls that show only a picture, in the language in use.
  std::function<std::string(std::string_view)> pictureName = {};
};

class TFormEdit {
 public:
  TFormEdit(FormEditPorts ports, FormEditContext context);
  ~TFormEdit();
  TFormEdit(const TFormEdit&) = delete;
  TFormEdit& operator=(const TFormEdit&) = delete;

  // Runs the dialog on the texts (empty when none): kProfileDialogOk when confirmed, else
  // kProfileDialogCancel, also at once when the skin cannot be made.
  [[nodiscard]] int RunProfileDialog(std::string_view skinFile,
                                     const std::optional<std::u16string>& name,
                                     const std::optional<std::u16string>& path);
  // The edits' texts, as the last run left them.
  [[nodiscard]] std::u16string NameText() const;
  [[nodiscard]] std::u16string PathText() const;
  // Ends a run that is showing, as cancelled.
  void Close();

  // The skin while the dialog runs; nullptr otherwise.
  [[nodiscard]] TSkin* DialogSkin() const { return skin_.get(); }
  [[nodiscard]] SkinAccess& Access() { return *access_; }
  // Runs the program browser as its control does.
  void Browse();

 private:
  void DialogClick(TSkin& skin, TSkinButton& control);
  void DialogKeyPressed(DialogKey key);
  void SetButtonCaptions();
  void PlaceEdit(NativeEdit& edit, std::string_view control, int maxUnits,
                 const std::string& fontName);

  FormEditPorts p_;
  FormEditContext c_;
  std::unique_ptr<TSkin> skin_;
  std::unique_ptr<SkinAccess> access_;
};

// The dialog as the main window's Create and Edit run it: the confirmed name and path, or none.
[[nodiscard]] std::optional<std::pair<std::u16string, std::u16string>> RunProfileDialog(
    TFormEdit& dialog, const std::optional<std::u16string>& name,
    const std::optional<std::u16string>& path);

}  // namespace qv
