#pragma once
// The main window TForm1: the program's only permanent window and the owner of the tray icon
// and its menu, the popup menus, the pages and the device link. It lives hidden; the tray icon
// is the program's presence, and the window opens on request while the receiver is there.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/settings.h"
#include "device/device_link.h"
#include "device/receiver_status.h"
#include "device/resume_download.h"
#include "pages/button_assignment.h"
#include "pages/dispatcher.h"
#include "pages/main_page_content.h"
#include "pages/main_pages.h"
#include "pages/sensitivity_page.h"
#include "platform/cursor.h"
#include "platform/event_loop.h"
#include "platform/file_dialogs.h"
#include "platform/focus_source.h"
#include "platform/folder_watch.h"
#include "platform/fonts.h"
#include "platform/form_window.h"
#include "platform/hid_controller.h"
#include "platform/instance_channel.h"
#include "platform/message_box.h"
#include "platform/popup_menu.h"
#include "platform/shell.h"
#include "platform/text_renderer.h"
#include "platform/tray_icon.h"
#include "profiles/profile_files.h"
#include "shell/game_follow.h"
#include "shell/language_tables.h"
#include "shell/popup_menus.h"
#include "shell/profile_file_watch.h"
#include "shell/startup.h"
#include "shell/tray_state.h"
#include "shell/ui_texts.h"
#include "skin/skin_access.h"

namespace qv {

class TFormHint;

struct MainWindowPorts {
  EventLoop& loop;
  FormWindow& window;
  TrayIcon& tray;
  PopupMenu& trayMenu;
  PopupMenu& languageMenu;
  PopupMenu& buttonMenu;
  FileDialogs& fileDialogs;
  Fonts& fonts;
  Shell& shell;
  Cursor& cursor;
  TextRenderer& text;
  PlainMessageBox& messageBox;
  InstanceChannel& instance;
  HidController& hid;
};

struct MainWindowOptions {
  StartupOptions startup;
  std::uint16_t systemLanguageId = kDefaultLanguageId;
  std::function<void(const std::string&)> diagnostic;
  // Sets the desktop's pointer settings from a profile; given here because the first
  // download can happen while the window is still being built.
  std::function<void(const ProfileRecord&)> applyPointer;
  // This program's process: focus on its own windows is not a game's.
  int ownPid = 0;
  // The locale of the language in use, at start and at each change: the platform's own
  // windows (the file dialogs) speak it too.
  std::function<void(std::string_view locale)> languageChosen;
  // Whether one of the program's modal windows is open (a message box, a dialog, a file
  // dialog, a popup menu): the tool's requests wait until it closes.
  std::function<bool()> modalOpen;
};

inline constexpr const char* kInstanceCaption = "ZP402 wireless mouse Semaphore";
inline constexpr const char* kTrayHint = "Ostravel PERIDOX Mouse Wireless";
inline constexpr const char* kInitialCaption = "QV217R KELVRA Wireless Gaming Mouse";
inline constexpr int kInitialWidth = 1160;
inline constexpr int kInitialHeight = 696;

class TForm1 final : public DeviceHost, public MainWindowCommands, public ButtonMenuHost {
 public:
  TForm1(const MainWindowPorts& ports, Settings& settings, ProfileStore& profiles,
         UiLanguage& language, const MainWindowOptions& options);
  // The shut-down sequence.
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  [[nodiscard]] bool AppReady() const { return appReady_; }
  void AttachMessageBox(TFormHint* hint) { hint_ = hint; }

  // Window life cycle.
  void ShowMainWindow(bool show, bool forceRefresh) override;
  bool ForceForeground();
  void SetUiEnabled(bool enabled);
  // The close request: true when the program ends, false when the window only hid to the tray.
  bool FormClose();
  void CoolTrayIcon1DblClick();
  void ConfigClick();
  void ExitClick();
  void LanguageMenuClick(const MenuNode& entry);
  // Tells the platform the locale of the language in use.
  void AnnounceLanguage();
  void HandleInstanceMessage(const InstanceMessage& message);
  // A request of the command-line tool: selects and applies a profile as APPLY does, imports
  // or resets a slot as LOAD PROFILE and RESTORE TO DEFAULT do, or switches following the
  // game or tells its state. Busy while a profile is written or a modal window is open.
  [[nodiscard]] InstanceReply HandleInstanceRequest(const InstanceMessage& request);
  // Following the game: the tray menu's entry, the tool's request and config.ini.
  void SetFollowGame(bool on);
  void FollowClick();
  // Where focus changes come from; none until set, and set to none before it goes.
  void SetFocusSource(FocusSource* source) { follower_->SetSource(source); }
  [[nodiscard]] GameFollower& Follower() { return *follower_; }
  // From now on profile files that other programs change are taken in: a slot the window has
  // not edited is reloaded, an edited one keeps its edits. The watch goes before the window.
  void WatchProfileFolder(FolderWatch& watch);
  void ProfileFileChanged(const std::string& name);
  // The system woke from sleep: the profile goes to the mouse again once the receiver settled.
  void SystemResumed();
  // The session ends (logoff, shutdown) and the process with it: what the form saves when it
  // goes (the DPI level, a pending restore to the mouse) is saved now.
  void SaveBeforeSessionEnd();
  // The window now stands on a screen of another scale: its pictures are composed again for
  // it, on the page it showed. A window not built yet is built at its scale when it opens.
  void WindowScaleChanged();

  [[nodiscard]] int ExitRequested() const { return exitRequested_; }

  // DeviceHost
  void ReceiverArrived() override;
  void SetUserInterfaceEnabled(bool enabled) override { SetUiEnabled(enabled); }
  void StopKeyboardCapture() override;
  void CloseMainWindow() override;
  void HideMainWindow() override;
  void RefreshDpiLevelDisplay() override;
  void UpdateTrayIcon(bool connected) override;
  void SetConfigEntryEnabled(bool enabled) override;
  void ShowFirmwareVersion(const std::string& version) override;
  void BatteryLevelChanged() override;
  void ApplyPointerSettings(const ProfileRecord& profile) override;
  void SaveAllProfiles() override;
  void SetActiveProfile(int slot) override;
  void SaveCurrentDpi(int level) override;

  // MainWindowCommands
  void MinimizeApplication() override;
  void PopupLanguageMenu(TSkin& mainSkin, const PixelRect& control) override;
  void DownloadProfile(bool makeActive) override;
  [[nodiscard]] int ShowSkinMessageIds(int message, int secondLine, int title) override;
  [[nodiscard]] std::optional<std::pair<std::u16string, std::u16string>> RunProfileDialog(
      const std::u16string& name, const std::u16string& path) override;
  // The skinned message box names the file and the reason.
  void ReportFileFailure(const FileFailure& failure) override;
  void ReportMissingSkin() override;

  // ButtonMenuHost
  void ShowDpiEntries(const DpiEntries& entries) override;
  void OpenButtonMenu(int button, TSkin& page, const PixelRect& control) override;

  void RefreshUiTexts();
  // Opens one of the window's menus beside or below a control of one of its skins.
  bool PopupMenuAtControl(MenuTree& menu, TSkin& skin, const PixelRect& control, bool toRight);

  // Where the windows and settings that are built apart from TForm1 plug in; each does nothing
  // until it is set.
  // The function dialogs' key capture: removed outright when the window closes or goes away,
  // and switched off as the dialogs' own wish on a page change, a profile choice or a download.
  void SetInstallKeyboardHook(std::function<void(bool on)> install) {
    installHook_ = std::move(install);
  }
  void SetKeyboardHookSwitch(std::function<void(bool on, bool remember)> set) {
    setHook_ = std::move(set);
  }
  // Gives the desktop the pointer settings of a profile being applied.
  void SetPointerSettingsApply(std::function<void(const ProfileRecord&)> apply) {
    applyPointer_ = std::move(apply);
  }
  // Closes the setup window and the profile dialog when the main window closes.
  void SetDialogsClose(std::function<void()> close) { closeDialogs_ = std::move(close); }
  // The setup window, for the button functions that are set in a dialog.
  void SetSetupWindow(OpenSetupWindowFn open) { buttons_.SetSetupWindow(std::move(open)); }
  // The profile dialog for the profile's name and game path: the confirmed texts, or none.
  void SetProfileDialog(std::function<std::optional<std::pair<std::u16string, std::u16string>>(
                            const std::u16string&, const std::u16string&)>
                            dialog) {
    profileDialog_ = std::move(dialog);
  }

  [[nodiscard]] MainPages& Pages() { return pages_; }
  [[nodiscard]] MainPageContent& Content() { return content_; }
  [[nodiscard]] MainDispatcher& Dispatcher() { return dispatcher_; }
  [[nodiscard]] ButtonAssignment& Buttons() { return buttons_; }
  [[nodiscard]] SensitivityPage& Sensitivity() { return sensitivity_; }
  [[nodiscard]] DeviceLink& Link() { return *link_; }
  [[nodiscard]] MenuTree& TrayMenu() { return trayMenu_; }
  [[nodiscard]] MenuTree& LanguageMenu() { return languageMenu_; }
  [[nodiscard]] MenuTree& ButtonMenu() { return buttonMenu_; }
  [[nodiscard]] const PopupSizing& Sizing() const { return sizing_; }
  [[nodiscard]] const std::string& FontName() const { return fontName_; }
  [[nodiscard]] const FileDialogOptions& OpenOptions() const { return openOptions_; }
  [[nodiscard]] FormWindow& Window() { return p_.window; }
  // The window's controls for the keyboard and assistive technology.
  [[nodiscard]] SkinAccess& Access() { return *access_; }

 private:
  void BuildTrayMenu();
  [[nodiscard]] InstanceReply HandleApplyRequest(int slot);
  [[nodiscard]] InstanceReply HandleFollowRequest(int argument);
  [[nodiscard]] InstanceReply HandleImportRequest(int slot, const std::string& file);
  [[nodiscard]] InstanceReply HandleResetRequest(int slot);
  // The "not now" answer to a request that would change `what`, or none when it may go ahead.
  [[nodiscard]] std::optional<InstanceReply> BusyReply(const std::string& what,
                                                       const std::string& verb) const;
  // Saves a slot a request changed and shows it when the window is on it.
  [[nodiscard]] InstanceReply SaveRequestedSlot(int slot, std::string done);
  // The hint names the profile the mouse holds while following is on, and the battery level
  // while one is known.
  void UpdateTrayHint();
  [[nodiscard]] ReceiverStatus CurrentReceiverStatus() const;
  // The tray menu's battery line: shown, disabled, while a level is known.
  void ShowBatteryLevel();
  [[nodiscard]] bool RunStartupCheck(const MainWindowOptions& options);
  void SetUpUiFont();
  // Builds the pages the first time the window is needed, showing the current state.
  [[nodiscard]] bool EnsurePages();
  [[nodiscard]] bool ArrivalOpensWindow() const;
  void SetUpTrayIcon();
  void SetUpFileDialogs();
  void SizeToSkin();
  void WireButtonMenu();
  [[nodiscard]] bool BuildPages();
  [[nodiscard]] std::optional<std::string> FirmwareVersion() const;
  void LoadProfiles();
  void ReportFileFailureOnce(const FileFailure& failure);
  [[nodiscard]] SkinAccessHooks MainWindowAccess();

  MainWindowPorts p_;
  std::function<void(const std::string&)> diagnostic_;
  Settings& settings_;
  ProfileStore& profiles_;
  UiLanguage& language_;
  std::string fontName_ = "Courier New";
  MenuTree trayMenu_;
  MenuTree languageMenu_;
  MenuTree buttonMenu_;
  PopupSizing sizing_;
  MainPages pages_;
  MainPageContent content_;
  MainDispatcher dispatcher_;
  ButtonAssignment buttons_;
  SensitivityPage sensitivity_;
  std::unique_ptr<DeviceLink> link_;
  std::unique_ptr<ResumeDownload> resume_;
  std::unique_ptr<GameFollower> follower_;
  ProfileFileWatch profileFiles_{profiles_};
  std::set<std::string> changedDuringDownload_;
  int followEntry_ = 0;
  BatteryWarning batteryWarning_{0};
  UiFont uiFont_;
  TrayImages trayImages_;
  FileDialogOptions openOptions_;
  FileDialogOptions saveOptions_;
  std::string firmwareVersion_;
  TFormHint* hint_ = nullptr;
  bool appReady_ = false;
  int exitRequested_ = 0;
  bool trayHost_ = true;
  bool hideOnFirstArrival_ = false;
  bool arrived_ = false;
  std::set<std::string> reported_;  // file and reason of failures told once
  std::function<void()> closeDialogs_;
  std::function<void(bool)> installHook_;
  std::function<void(bool, bool)> setHook_;
  std::function<void(const ProfileRecord&)> applyPointer_;
  std::function<void(std::string_view)> languageChosen_;
  std::function<bool()> modalOpen_;
  std::function<std::optional<std::pair<std::u16string, std::u16string>>(const std::u16string&,
                                                                         const std::u16string&)>
      profileDialog_;
  // Last: it goes first, while the skins it reads are still there.
  std::unique_ptr<SkinAccess> access_;
};

}  // namespace qv
