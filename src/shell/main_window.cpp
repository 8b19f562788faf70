// The main window: construction in its fixed order, the tray icon and its menu, showing, hiding
// and closing, and what the device link asks of the window.

#include "shell/main_window.h"

#include <algorithm>

#include <utility>
#include <vector>

#include "base/utf16.h"
#include "base/utf8_path.h"
#include "device/receiver_status.h"
#include "shell/accessible_names.h"
#include "shell/button_menu.h"
#include "skin/skin_message.h"

namespace qv {
namespace {

constexpr int kButtonReleasePollMs = 10;
constexpr const char* kReplacedNewerFile =
    "Another program had changed this file; the window's profile was saved over it.";

// The window's shape is read from its mask once and kept with the settings.
std::filesystem::path ShapeCacheFolder(const Folders& folders) {
  return folders.settings.empty() ? std::filesystem::path() : folders.settings / "shapes";
}

}  // namespace

TForm1::TForm1(const MainWindowPorts& ports, Settings& settings, ProfileStore& profiles,
               UiLanguage& language, const MainWindowOptions& options)
    : p_(ports),
      diagnostic_(options.diagnostic),
      settings_(settings),
      profiles_(profiles),
      language_(language),
      trayMenu_(ports.trayMenu),
      languageMenu_(ports.languageMenu),
      buttonMenu_(ports.buttonMenu),
      pages_(SkinPlatform{&ports.cursor, &ports.text, &ports.loop, fontName_,
                          ShapeCacheFolder(settings.folders)},
             ports.window, settings.folders.SkinFolder()),
      content_(pages_, profiles, [&language](int id) { return language.UiText(id); }),
      dispatcher_(DispatcherContext{
          .pages = pages_,
          .content = content_,
          .window = *this,
          .fileDialogs = ports.fileDialogs,
          .shell = ports.shell,
          .profiles = profiles,
          .webAddress = settings.webAddress,
          .supportAddress = settings.supportAddress,
          .openOptions = openOptions_,
          .saveOptions = saveOptions_,
      }),
      buttons_(ButtonAssignmentContext{.pages = pages_,
                                       .content = content_,
                                       .profiles = profiles,
                                       .window = *this,
                                       .menu = *this}),
      sensitivity_(pages_, profiles) {
  // The pages' clicks and refreshes reach the two pages that edit the profile.
  content_.SetButtonsPageHandler([this](TSkin& s, TSkinButton& c) { buttons_.Click(s, c); });
  content_.SetSensitivityPageHandler(
      [this](TSkin& s, TSkinButton& c) { sensitivity_.Click(s, c); });
  content_.SetSensitivityRefresh([this] { sensitivity_.RefreshAll(); },
                                 [this] { sensitivity_.RefreshLevelDisplay(); });
  // Centred at its design size until the skin gives it its own. On a screen smaller than the
  // window its top-left corner stays on the screen: there are the title and the close control.
  p_.window.SetTitle(kInitialCaption);
  const PixelSize screen = p_.window.ScreenSize();
  const int left = std::max(0, (screen.width - kInitialWidth) / 2);
  const int top = std::max(0, (screen.height - kInitialHeight) / 2);
  p_.window.SetBounds({left, top, left + kInitialWidth, top + kInitialHeight});
  access_ = std::make_unique<SkinAccess>(p_.window, MainWindowAccess());
  BuildTrayMenu();
  BuildButtonMenu(buttonMenu_);
  link_ = std::make_unique<DeviceLink>(p_.loop, p_.hid, *this, profiles_,
                                       ReceiverIds{settings_.receiverVid, settings_.receiverPid});
  link_->SetBatteryConstants({.validMin = settings_.batteryValidMin,
                              .validMax = settings_.batteryValidMax,
                              .minVol = settings_.batteryMinVol,
                              .maxVol = settings_.batteryMaxVol});
  batteryWarning_ = BatteryWarning(settings_.batteryLowPercent);
  p_.hid.SetListener(link_.get());
  // Resumed from sleep, the mouse may have lost its profile: it is written again.
  resume_ = std::make_unique<ResumeDownload>(p_.loop, *link_);
  follower_ = std::make_unique<GameFollower>(p_.loop, *link_, profiles_, options.ownPid);
  follower_->SetHeldChanged([this] { UpdateTrayHint(); });
  link_->SetDownloadDoneHandler([this] {
    follower_->DownloadDone();
    UpdateTrayHint();
    for (const std::string& name : std::exchange(changedDuringDownload_, {})) {
      ProfileFileChanged(name);
    }
  });
  applyPointer_ = options.applyPointer;
  languageChosen_ = options.languageChosen;
  modalOpen_ = options.modalOpen;
  // Closing hides the window to the tray; only an asked-for exit ends the program.
  p_.window.SetCloseHandler([this] {
    const bool exit = FormClose();
    if (exit) p_.loop.Terminate();
    return exit;
  });
  // A second start asks this copy to show itself or to end.
  p_.instance.SetMessageHandler([this](const InstanceMessage& m) { HandleInstanceMessage(m); });
  p_.instance.SetRequestHandler(
      [this](const InstanceMessage& m) { return HandleInstanceRequest(m); });
  // The language comes first: the start-up check speaks it.
  BuildLanguageMenu(languageMenu_, language_);
  language_.Start(options.systemLanguageId, settings_.languageIndex);
  AnnounceLanguage();
  appReady_ = RunStartupCheck(options);
  link_->SetAppReady(appReady_);
  // A copy that may not run (another one does, or there is no skin) shows no tray icon and
  // leaves the receiver alone.
  if (!appReady_) return;
  link_->SetShowOnFirstArrival(options.startup.showOnFirstArrival);
  hideOnFirstArrival_ = !options.startup.showOnFirstArrival;
  SetUpTrayIcon();
  SetUpFileDialogs();
  SetFollowGame(settings_.followGame);
  // Unplugged until the receiver is found: the tray says so and Config is disabled.
  link_->UpdateConnectionState();
  // A receiver plugged in before the start announces no arrival: look for it.
  if (!link_->ReceiverReady()) link_->Enumerate();
  // Without a tray a start would leave nothing on screen: open the window now, unplugged if
  // need be, so profiles can be edited and applied when the receiver comes.
  if (!trayHost_ && !hideOnFirstArrival_ && !p_.window.Visible()) ShowMainWindow(true, false);
}

TForm1::~TForm1() {
  follower_->SetSource(nullptr);
  link_->SetDownloadDoneHandler({});
  p_.hid.SetListener(nullptr);
  uiFont_.Release(p_.fonts);
  SaveBeforeSessionEnd();
  p_.instance.SetMessageHandler({});
  p_.instance.SetRequestHandler({});
  if (installHook_) installHook_(false);
  pages_.DestroyMainSkins();
  p_.instance.Release();
  p_.tray.SetVisible(false);
  p_.tray.SetMenu(nullptr);
}

void TForm1::SaveBeforeSessionEnd() {
  if (!link_) return;
  link_->FlushDpiLevel();
  if (link_->RestorePending()) link_->SendPendingRestore();
}

void TForm1::WindowScaleChanged() {
  const TSkin* main = pages_.MainSkin();
  if (main == nullptr || main->Scale() == p_.window.Scale()) return;
  const int page = pages_.CurrentPage();
  pages_.DestroyMainSkins();
  if (!EnsurePages()) return;
  content_.RefreshAll();
  dispatcher_.SelectProfile(profiles_.CurrentProfile());
  dispatcher_.ShowPage(page);
}

void TForm1::BuildTrayMenu() {
  const int config = trayMenu_.AddEntry(kMenuRoot, "Config", "Config");
  // Information, not a command: hidden until the mouse tells its level.
  trayMenu_.AddEntry(kMenuRoot, "Battery", "");
  trayMenu_.SetEnabled("Battery", false);
  trayMenu_.SetVisible("Battery", false);
  followEntry_ = trayMenu_.AddEntry(kMenuRoot, "Follow", "Follow the game");
  trayMenu_.AddSeparator(kMenuRoot);
  const int exit = trayMenu_.AddEntry(kMenuRoot, "Exit", "Exit");
  p_.trayMenu.SetDefault(config);
  trayMenu_.SetClickHandler(config, [this](const MenuNode&) { ConfigClick(); });
  trayMenu_.SetClickHandler(exit, [this](const MenuNode&) { ExitClick(); });
  trayMenu_.SetClickHandler(followEntry_, [this](const MenuNode&) { FollowClick(); });
}

bool TForm1::RunStartupCheck(const MainWindowOptions& options) {
  // A second start must not find this copy before it is ready.
  p_.window.SetTitle("");
  const StartupPorts ports{p_.loop, p_.instance, p_.messageBox, options.diagnostic};
  const StartupSteps steps{
      .loadProfiles = [this] { LoadProfiles(); },
      .skinPresent = [this] { return pages_.MainSkinPresent(); },
      .ready =
          [this] {
            p_.window.SetTitle(kInstanceCaption);
            RefreshUiTexts();
          },
  };
  return StartupCheck(options.startup, ports, steps);
}

void TForm1::SetUpUiFont() {
  if (auto face = uiFont_.SetupUiFont(p_.fonts, settings_.folders.FontFolder(), language_)) {
    fontName_ = *face;
    pages_.SetFontName(fontName_);
  }
}

void TForm1::ReportMissingSkin() {
  p_.messageBox.Show(kNoSkinMessage);
}

bool TForm1::EnsurePages() {
  if (pages_.Built()) return true;
  SetUpUiFont();
  if (!BuildPages()) {
    // The skin was there at start but does not build now: say so and stay in the tray.
    pages_.DestroyMainSkins();
    p_.messageBox.Show(kNoSkinMessage);
    return false;
  }
  SizeToSkin();
  access_->Refresh();
  RefreshUiTexts();
  return true;
}

bool TForm1::ArrivalOpensWindow() const {
  const bool first = !arrived_;
  if (!trayHost_) return !(hideOnFirstArrival_ && first);
  return first && !hideOnFirstArrival_;
}

bool TForm1::BuildPages() {
  PageHooks hooks;
  hooks.mainClick = [this](TSkin& s, TSkinButton& c) { dispatcher_.MainWindowClick(s, c); };
  hooks.pageClick[kPageButtons] = [this](TSkin& s, TSkinButton& c) {
    content_.ButtonsPageClick(s, c);
  };
  hooks.pageClick[kPageSensitivity] = [this](TSkin& s, TSkinButton& c) {
    content_.SensitivityPageClick(s, c);
  };
  hooks.pageClick[kPageHelp] = [this](TSkin& s, TSkinButton& c) {
    dispatcher_.HelpPageClick(s, c);
  };
  hooks.wireButtonMenu = [this] {
    return WireMenuItems(
        buttonMenu_, kMenuRoot,
        [this](const MenuNode& entry) {
          if (const ActionTemplate* chosen = EntryTemplate(entry)) {
            (void)buttons_.Assign(buttonMenu_.tag, *chosen);
          }
        },
        true, sizing_);
  };
  hooks.pageBuilt = [this](int index) {
    if (TSkin* page = pages_.PageSkin(index)) access_->Watch(*page);
    RefreshUiTexts();
    content_.RefreshAll();
  };
  hooks.wireLanguageMenu = [this] {
    return WireMenuItems(
        languageMenu_, kMenuRoot, [this](const MenuNode& entry) { LanguageMenuClick(entry); }, true,
        sizing_);
  };
  return pages_.BuildPages(settings_.deviceType, hooks);
}

void TForm1::SetUpTrayIcon() {
  trayImages_ =
      LoadTrayImages(p_.tray, settings_.folders.ConnectedIcon(), settings_.folders.UnpluggedIcon());
  trayHost_ = p_.tray.HostAvailable();
  // The icon needs a picture before it can be shown; the connection state sets it again.
  qv::UpdateTrayIcon(p_.tray, trayImages_, false);
  p_.tray.SetMenu(&p_.trayMenu);
  p_.tray.SetDoubleClickHandler([this] { CoolTrayIcon1DblClick(); });
  p_.tray.SetHint(kTrayHint);
  p_.tray.SetVisible(true);
}

void TForm1::SizeToSkin() {
  const TSkin* main = pages_.MainSkin();
  if (main == nullptr) return;
  const PixelRect b = p_.window.Bounds();
  p_.window.SetBounds(
      {b.left, b.top, b.left + main->PictureSize().width, b.top + main->PictureSize().height});
}

void TForm1::SetUpFileDialogs() {
  openOptions_.defaultExtension = ".pro";
  openOptions_.filter = "Gaming Mouse Profile|*.pro";
  if (openOptions_.initialFolder.empty()) {
    openOptions_.initialFolder = settings_.folders.ProfileFolder().string();
  }
  saveOptions_.defaultExtension = openOptions_.defaultExtension;
  saveOptions_.filter = openOptions_.filter;
  if (saveOptions_.initialFolder.empty()) saveOptions_.initialFolder = openOptions_.initialFolder;
}

// Window life cycle.

void TForm1::ShowMainWindow(bool show, bool forceRefresh) {
  // Without a tray there is nothing to open the window from: every arrival opens it.
  if (forceRefresh && !trayHost_) show = !(hideOnFirstArrival_ && !arrived_);
  if (forceRefresh) arrived_ = true;
  pages_.MainSkinsMouseLeave();
  // With a tray the window waits for the receiver; without one it is the only way in.
  if (link_->ReceiverReady() || !trayHost_) {
    // The pages are built the first time the window shows; until then there is nothing in them
    // to refresh.
    if (show && !EnsurePages()) return;
    if (forceRefresh || !p_.window.Visible()) {
      // Edits that were not applied are discarded here.
      LoadProfiles();
      content_.RefreshAll();
      dispatcher_.SelectProfile(profiles_.CurrentProfile());
      if (show) {
        p_.window.Show();
      } else {
        p_.window.Hide();
      }
    }
    if (show) {
      p_.window.Show();
      (void)ForceForeground();
    }
  }
  pages_.MainSkinsMouseLeave();
}

bool TForm1::ForceForeground() {
  if (p_.window.IsForeground()) return true;
  const bool raised = p_.window.BringToForeground();
  p_.window.Show();
  return raised;
}

void TForm1::SetUiEnabled(bool enabled) {
  p_.tray.SetMouseEnabled(enabled);
  p_.window.SetEnabled(enabled);
  pages_.MainSkinsMouseLeave();
}

bool TForm1::FormClose() {
  if (installHook_) installHook_(false);
  if (closeDialogs_) closeDialogs_();
  if (hint_ != nullptr) hint_->Close();
  if (exitRequested_ == 0) {
    p_.window.Hide();
    return false;
  }
  return true;
}

void TForm1::CoolTrayIcon1DblClick() {
  // Opening while the button is still down would let its release land on the window.
  auto poll = p_.loop.CreateTimer();
  poll->SetInterval(kButtonReleasePollMs);
  poll->SetHandler([] {});
  poll->Start();
  (void)p_.loop.WaitUntil(
      [this] { return p_.loop.Terminating() || !p_.cursor.PrimaryButtonDown(); });
  poll->Stop();
  ShowMainWindow(true, false);
}

void TForm1::ConfigClick() {
  ShowMainWindow(true, false);
}

void TForm1::ExitClick() {
  exitRequested_ = 1;
  CloseMainWindow();
}

void TForm1::LanguageMenuClick(const MenuNode& entry) {
  if (language_.SetLanguage(entry.tag, [this](int index) {
        if (const FileWriteResult saved = SaveLanguage(settings_, index); !saved) {
          ReportFileFailure(saved.Failure());
        }
      })) {
    settings_.languageIndex = language_.LanguageIndex();
    AnnounceLanguage();
    RefreshUiTexts();
  }
  content_.RefreshButtonLabels(-1);
}

void TForm1::AnnounceLanguage() {
  if (!languageChosen_) return;
  if (const LanguageInfo* info = FindLanguage(language_.CurrentTable())) {
    languageChosen_(info->locale);
  }
}

void TForm1::HandleInstanceMessage(const InstanceMessage& message) {
  if (!(message.tags == kInstanceTags)) return;
  if (message.number == kInstanceMessageClose) {
    exitRequested_ = 1;
    CloseMainWindow();
  } else if (message.number == kInstanceMessageShow) {
    ShowMainWindow(true, false);
  }
}

InstanceReply TForm1::HandleInstanceRequest(const InstanceMessage& request) {
  if (request.tags == kInstanceTags && appReady_) {
    if (request.number == kInstanceRequestApply) return HandleApplyRequest(request.argument);
    if (request.number == kInstanceRequestFollow) return HandleFollowRequest(request.argument);
    if (request.number == kInstanceRequestStatus) {
      return {.status = 0, .text = EncodeReceiverStatus(CurrentReceiverStatus())};
    }
    if (request.number == kInstanceRequestImport) {
      return HandleImportRequest(request.argument, request.path);
    }
    if (request.number == kInstanceRequestReset) return HandleResetRequest(request.argument);
  }
  return {.status = 1, .text = "qv217r-config refused the request"};
}

std::optional<InstanceReply> TForm1::BusyReply(const std::string& what,
                                               const std::string& verb) const {
  // One download at a time: the window is disabled while one runs, and so is this.
  if (link_->Downloading() || profiles_.Busy()) {
    return InstanceReply{
        .status = kInstanceReplyBusy,
        .text = what + " was not " + verb + ": qv217r-config is writing a profile"};
  }
  // A dialog acts on the profile and button it was opened for, and a message box's answer on
  // what it asked about: nothing changes behind them.
  if (modalOpen_ && modalOpen_()) {
    return InstanceReply{.status = kInstanceReplyBusy,
                         .text = what + " was not " + verb +
                                 ": qv217r-config is busy, one of its windows waits for an answer"};
  }
  return std::nullopt;
}

InstanceReply TForm1::HandleFollowRequest(int argument) {
  if (argument == kFollowRequestOn || argument == kFollowRequestOff) {
    if (auto busy = BusyReply("following", "switched")) return *std::move(busy);
    SetFollowGame(argument == kFollowRequestOn);
  } else if (argument != kFollowRequestStatus) {
    return {.status = 2, .text = "qv217r-config does not know that follow request"};
  }
  return {.status = 0, .text = follower_->StatusText()};
}

void TForm1::SetFollowGame(bool on) {
  if (on != settings_.followGame) {
    if (const FileWriteResult saved = SaveFollowGame(settings_, on); !saved) {
      ReportFileFailure(saved.Failure());
    }
  }
  follower_->SetEnabled(on);
  p_.trayMenu.SetChecked(followEntry_, on);
  UpdateTrayHint();
}

void TForm1::FollowClick() {
  SetFollowGame(!follower_->Enabled());
}

void TForm1::UpdateTrayHint() {
  std::string hint = kTrayHint;
  const std::optional<int> held = link_->HeldSlot();
  const ProfileRecord* record = held ? profiles_.Record(*held) : nullptr;
  if (follower_->Enabled() && record != nullptr) {
    const std::string name = Utf16ToUtf8(record->Name());
    hint += "\n" + std::to_string(*held + 1) + (name.empty() ? "" : ": " + name);
  }
  if (const auto& battery = link_->Battery()) {
    hint += "\n" + LanguageTextWithNumber(language_, kTextBatteryLevel, battery->percent);
  }
  p_.tray.SetHint(hint);
}

ReceiverStatus TForm1::CurrentReceiverStatus() const {
  return {.connected = link_->ReceiverReady(),
          .firmware = FirmwareVersion(),
          .activeProfile = settings_.activeProfile,
          .heldSlot = link_->HeldSlot(),
          .battery = link_->Battery()};
}

void TForm1::ShowBatteryLevel() {
  const auto& battery = link_->Battery();
  if (battery) {
    trayMenu_.SetText("Battery",
                      LanguageTextWithNumber(language_, kTextBatteryLevel, battery->percent));
  }
  trayMenu_.SetVisible("Battery", battery.has_value());
}

void TForm1::BatteryLevelChanged() {
  ShowBatteryLevel();
  UpdateTrayHint();
  const auto& battery = link_->Battery();
  if (!battery || !batteryWarning_.Level(battery->percent)) return;
  p_.tray.ShowNotification(
      language_.UiText(kTextBatteryLowTitle),
      LanguageTextWithNumber(language_, kTextBatteryLowAdvice, battery->percent));
}

InstanceReply TForm1::HandleApplyRequest(int slot) {
  if (slot < 0 || slot >= kProfileCount) {
    return {.status = 2, .text = "there is no profile " + std::to_string(slot + 1)};
  }
  const std::string name = "slot " + std::to_string(slot + 1);
  if (auto busy = BusyReply(name, "applied")) return *std::move(busy);
  dispatcher_.SelectProfile(slot);
  dispatcher_.Apply();
  const DownloadOutcome& outcome = link_->LastDownload();
  if (outcome.complete)
    return {.status = 0, .text = name + " is the active profile; the mouse took it"};
  if (outcome.failure == CommandResult::NoReceiver || !link_->ReceiverReady()) {
    return {.status = 1, .text = name + " is the active profile, but no receiver is connected"};
  }
  return {.status = 1,
          .text = name + " is the active profile, but the mouse did not take it: " +
                  CommandResultText(outcome.failure)};
}

InstanceReply TForm1::HandleImportRequest(int slot, const std::string& file) {
  if (slot < 0 || slot >= kProfileCount) {
    return {.status = 2, .text = "there is no profile " + std::to_string(slot + 1)};
  }
  const std::string name = "slot " + std::to_string(slot + 1);
  if (auto busy = BusyReply(name, "changed")) return *std::move(busy);
  // As LOAD PROFILE does, but into the slot asked for, whichever one the window shows.
  const int shown = profiles_.CurrentProfile();
  profiles_.SetCurrentProfile(slot);
  const ProfileFileStatus status = profiles_.Import(PathFromUtf8(file));
  profiles_.SetCurrentProfile(shown);
  if (status != ProfileFileStatus::Valid) {
    return {.status = 1,
            .text = file + ": " + ProfileFileStatusText(status) + "; " + name + " is unchanged"};
  }
  return SaveRequestedSlot(slot, "imported " + file + " into " + name);
}

InstanceReply TForm1::HandleResetRequest(int slot) {
  if (slot < 0 || slot >= kProfileCount) {
    return {.status = 2, .text = "there is no profile " + std::to_string(slot + 1)};
  }
  const std::string name = "slot " + std::to_string(slot + 1);
  if (auto busy = BusyReply(name, "changed")) return *std::move(busy);
  profiles_.Reset(slot);
  return SaveRequestedSlot(slot, name + " holds the default profile");
}

InstanceReply TForm1::SaveRequestedSlot(int slot, std::string done) {
  // The active slot reaches the mouse on APPLY, as after LOAD PROFILE.
  if (slot == profiles_.CurrentProfile() && pages_.MainSkin() != nullptr) content_.RefreshAll();
  if (const FileWriteResult saved = profiles_.Save(slot); !saved) {
    const FileFailure& failure = saved.Failure();
    return {.status = 1,
            .text = "cannot write " + Utf8FromPath(failure.file) + ": " + failure.reason};
  }
  profileFiles_.Known(slot);
  return {.status = 0, .text = std::move(done)};
}

void TForm1::WatchProfileFolder(FolderWatch& watch) {
  if (!appReady_) return;
  if (!watch.Start(settings_.folders.ProfileFolder(),
                   [this](const std::string& name) { ProfileFileChanged(name); })) {
    if (diagnostic_) {
      diagnostic_(Utf8FromPath(settings_.folders.ProfileFolder()) +
                  ": changes by other programs are not seen");
    }
  }
}

void TForm1::ProfileFileChanged(const std::string& name) {
  // A download reads the table: a change waits for its end.
  if (link_->Downloading() || profiles_.Busy()) {
    changedDuringDownload_.insert(name);
    return;
  }
  const ProfileFileWatch::Outcome outcome = profileFiles_.FileChanged(name);
  if (outcome.change == ProfileFileWatch::Change::Reloaded &&
      outcome.slot == profiles_.CurrentProfile() && pages_.MainSkin() != nullptr) {
    content_.RefreshAll();
  }
}

void TForm1::SystemResumed() {
  if (appReady_) resume_->Resumed();
}

SkinAccessHooks TForm1::MainWindowAccess() {
  return {
      .layers =
          [this] {
            std::vector<SkinLayer> layers;
            if (TSkin* main = pages_.MainSkin()) layers.push_back({main, {}});
            // The page in front is read after the tabs that choose it.
            if (TSkin* page = pages_.PageSkin(pages_.CurrentPage())) {
              layers.push_back({page, qv::Pages()[kPageCount - 1].tab});
            }
            return layers;
          },
      .describe = [this](const TSkinButton& c) { return DescribeMainWindowControl(c, language_); },
      .windowName = [] { return std::string(kInitialCaption); },
      .cancelControls = {"BUTTON_CANCEL"},
  };
}

void TForm1::RefreshUiTexts() {
  qv::RefreshUiTexts(language_, UiTextTargets{.trayMenu = &trayMenu_,
                                              .buttonMenu = &buttonMenu_,
                                              .pages = &pages_,
                                              .firmwareVersion = FirmwareVersion()});
  ShowBatteryLevel();
  UpdateTrayHint();
}

std::optional<std::string> TForm1::FirmwareVersion() const {
  if (!link_ || !link_->ReceiverReady()) return std::nullopt;
  return firmwareVersion_;
}

// DeviceHost

void TForm1::ReceiverArrived() {
  // The arrival's download takes long enough to read the skins meanwhile.
  if (!pages_.Built() && ArrivalOpensWindow()) pages_.ReadAhead(settings_.deviceType);
}

void TForm1::StopKeyboardCapture() {
  if (setHook_) setHook_(false, true);
}

void TForm1::CloseMainWindow() {
  if (FormClose()) {
    p_.window.Hide();
    p_.loop.Terminate();
  }
}

void TForm1::HideMainWindow() {
  p_.window.Hide();
}

void TForm1::RefreshDpiLevelDisplay() {
  content_.RefreshLevelDisplay();
}

void TForm1::UpdateTrayIcon(bool connected) {
  qv::UpdateTrayIcon(p_.tray, trayImages_, connected);
}

void TForm1::SetConfigEntryEnabled(bool enabled) {
  trayMenu_.SetEnabled("Config", enabled);
}

void TForm1::ShowFirmwareVersion(const std::string& version) {
  firmwareVersion_ = version;
  if (TSkin* help = pages_.PageSkin(kPageHelp)) {
    help->SetButtonText("Firmware Version", Utf8ToUtf16(FirmwareVersionLine(language_, version)));
  }
}

void TForm1::ApplyPointerSettings(const ProfileRecord& profile) {
  if (applyPointer_) applyPointer_(profile);
}

void TForm1::SaveAllProfiles() {
  std::vector<int> newer;
  for (int slot = 0; slot < kProfileCount; ++slot) {
    if (profileFiles_.NewerOnDisk(slot)) newer.push_back(slot);
  }
  if (const FileWriteResult saved = profiles_.Save(kAllSlots); !saved) {
    ReportFileFailure(saved.Failure());
  }
  profileFiles_.Known(kAllSlots);
  // The window's edits won over a file another program wrote meanwhile: said once.
  for (const int slot : newer) {
    ReportFileFailureOnce(FileFailure{profiles_.ProfileFilePath(slot), kReplacedNewerFile});
  }
}

void TForm1::SetActiveProfile(int slot) {
  if (const FileWriteResult saved = profiles_.SetActiveProfile(slot); !saved) {
    ReportFileFailure(saved.Failure());
  }
}

void TForm1::SaveCurrentDpi(int level) {
  // The mouse reports every level change: a file that stays unwritable is told once.
  if (const FileWriteResult saved = qv::SaveCurrentDpi(settings_, level); !saved) {
    ReportFileFailureOnce(saved.Failure());
  }
}

void TForm1::LoadProfiles() {
  // Only a damaged currentDpi.ini fails here, and it fails again at every reload.
  if (const SettingsResult loaded = profiles_.Load(kAllSlots); !loaded.Ok()) {
    ReportFileFailureOnce(FileFailure{loaded.Error().file, loaded.Error().Describe()});
  }
  // A repair that fails fails again at every reload: it is told once.
  if (const FileWriteResult& repaired = profiles_.RepairResult(); !repaired) {
    ReportFileFailureOnce(repaired.Failure());
  }
  profileFiles_.Known(kAllSlots);
}

void TForm1::ReportFileFailure(const FileFailure& failure) {
  // Before the message box exists (the start-up) the diagnostic channel is all there is.
  if (hint_ == nullptr) {
    if (diagnostic_) diagnostic_(failure.file.string() + ": " + failure.reason);
    return;
  }
  (void)ShowSkinMessage(*hint_, failure.file.string(), failure.reason, std::string());
}

void TForm1::ReportFileFailureOnce(const FileFailure& failure) {
  if (reported_.insert(failure.file.string() + '\n' + failure.reason).second) {
    ReportFileFailure(failure);
  }
}

// MainWindowCommands

void TForm1::MinimizeApplication() {
  p_.window.Minimize();
}

void TForm1::ShowDpiEntries(const DpiEntries& entries) {
  buttonMenu_.SetVisible("DpiCycle", entries.cycle);
  buttonMenu_.SetVisible("DpiInc", entries.increase);
  buttonMenu_.SetVisible("DpiDec", entries.decrease);
}

void TForm1::OpenButtonMenu(int button, TSkin& page, const PixelRect& control) {
  buttonMenu_.tag = button;
  (void)PopupMenuAtControl(buttonMenu_, page, control, false);
}

void TForm1::PopupLanguageMenu(TSkin& mainSkin, const PixelRect& control) {
  (void)PopupMenuAtControl(languageMenu_, mainSkin, control, false);
}

bool TForm1::PopupMenuAtControl(MenuTree& menu, TSkin& skin, const PixelRect& control,
                                bool toRight) {
  return PopupAtControl(menu, skin, control, toRight, sizing_, p_.window.Visible());
}

void TForm1::DownloadProfile(bool makeActive) {
  link_->DownloadProfile(makeActive);
}

int TForm1::ShowSkinMessageIds(int message, int secondLine, int title) {
  if (hint_ == nullptr) return kMessageCancel;
  return qv::ShowSkinMessageIds(
      *hint_, [this](int id) { return language_.UiText(id); }, message, secondLine, title);
}

std::optional<std::pair<std::u16string, std::u16string>> TForm1::RunProfileDialog(
    const std::u16string& name, const std::u16string& path) {
  if (!profileDialog_) return std::nullopt;
  return profileDialog_(name, path);
}

}  // namespace qv
