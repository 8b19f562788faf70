#pragma once
// The main window's click dispatcher: control names looked up in fixed tables (the first table
// holding the name decides), profile selection, page switching and the apply action. Also the
// Help page's small click handler.

#include <optional>
#include <string>
#include <string_view>

#include "pages/main_pages.h"
#include "pages/page_content.h"
#include "platform/file_dialogs.h"
#include "platform/pixel_types.h"
#include "platform/shell.h"
#include "profiles/profile_files.h"

namespace qv {

// What the dispatcher asks of the main window and the rest of the application.
class MainWindowCommands {
 public:
  virtual ~MainWindowCommands() = default;
  // Hides the window to the tray (no exit requested).
  virtual void CloseMainWindow() = 0;
  virtual void MinimizeApplication() = 0;
  // The language menu below the control of the MainSkin.
  virtual void PopupLanguageMenu(TSkin& mainSkin, const PixelRect& control) = 0;
  // Writes the current profile to the mouse; makeActive also makes it the active one and saves.
  virtual void DownloadProfile(bool makeActive) = 0;
  // Ends a key capture of the function dialogs before the view changes.
  virtual void StopKeyboardCapture() = 0;
  // The skinned question box: 1 for OK, 2 for Cancel.
  [[nodiscard]] virtual int ShowSkinMessageIds(int message, int secondLine, int title) = 0;
  // The profile dialog on a name and a game path; the confirmed texts, or none.
  [[nodiscard]] virtual std::optional<std::pair<std::u16string, std::u16string>> RunProfileDialog(
      const std::u16string& name, const std::u16string& path) = 0;
  // Tells the user of a file that could not be written.
  virtual void ReportFileFailure(const FileFailure& failure) = 0;
  // Tells the user that a page's skin, there at start, cannot be read now.
  virtual void ReportMissingSkin() = 0;
};

struct DispatcherContext {
  MainPages& pages;
  PageContent& content;
  MainWindowCommands& window;
  FileDialogs& fileDialogs;
  Shell& shell;
  ProfileStore& profiles;
  const std::string& webAddress;
  const std::string& supportAddress;
  const FileDialogOptions& openOptions;
  const FileDialogOptions& saveOptions;
};

enum class MainAction {
  SelectProfile,
  ShowPage,
  Minimize,
  Close,
  Ok,
  Apply,
  OpenWeb,
  Reset,
  Nothing,
  Language,
  Create,
  Load,
  Save,
  Edit,
};

struct ResolvedAction {
  MainAction action = MainAction::Nothing;
  int argument = 0;  // the slot or page index
};

// The action of a MainSkin control name; none for names in no table.
[[nodiscard]] std::optional<ResolvedAction> ResolveMainAction(std::string_view name);

class MainDispatcher {
 public:
  explicit MainDispatcher(DispatcherContext context) : c_(context) {}

  void MainWindowClick(TSkin& skin, TSkinButton& control);
  void HelpPageClick(TSkin& skin, TSkinButton& control);
  void SelectProfile(int slot);
  void ShowPage(int index);
  void Apply();

 private:
  void Run(const ResolvedAction& action, TSkin& skin, const TSkinButton& control);
  void OpenAddress(const std::string& address);
  void ResetProfile();
  void EditProfile(bool create);
  void LoadProfile();
  void SaveProfile();

  DispatcherContext c_;
};

}  // namespace qv
