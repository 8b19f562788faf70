// The main window over the simulated receiver, on the virtual clock, with the shipped skin and
// language tables: start-up, tray states, the show/hide/reload rules, apply, the language menu,
// the instance messages and the message box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "base/utf16.h"
#include "dialogs/profile_dialog.h"
#include "pages/main_pages.h"
#include "platform/sim/sim_hid_controller.h"
#include "profiles/action_templates.h"
#include "profiles/pointer_settings.h"
#include "shell/main_window.h"
#include "skin/skin_message.h"
#include "support/fake_app_ports.h"
#include "support/fake_focus_source.h"
#include "support/fake_native_edit.h"
#include "support/fake_pointer_backend.h"
#include "support/skin_click.h"
#include "support/system_reason.h"
#include "support/temp_folder.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

// Reported by the simulated receiver; the help page and status request show it as "1.05".
constexpr std::uint16_t kVersion = 0x0105;

// Whole file as bytes; empty if the file cannot be opened.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Settings live in the temporary folder, while skins and languages come from the test data. The
  // language tables are loaded here, before any Start, which is why start_withoutSkin can move the
  // data folder and still have texts.
  MainWindowTest() {
    settings.folders.data = QV_TEST_DATA_DIR;
    settings.folders.settings = settingsDir;
    EXPECT_TRUE(LoadSettings(settings).Ok());
    language.SetTables(LanguageTables::Load(settings.folders.LangFolder()));
  }
  // The destructor body runs before the members are destroyed, so the window and message box go
  // while the clock, fakes and receiver they were given still exist. The message box goes first,
  // since the window holds a pointer to it from AttachMessageBox.
  ~MainWindowTest() override {
    hint.reset();
    form.reset();
  }

  // The receiver takes its ids from the settings, so the window recognises it. plugged=false adds
  // it unplugged until PlugIn. args go through ReadCommandLine, as with "Hide". The final Settle
  // lets start-up, the arrival and any first download finish before a test looks.
  void Start(const std::vector<std::string>& args = {}, bool plugged = true) {
    SimReceiverOptions options;
    options.vendorId = static_cast<std::uint16_t>(settings.receiverVid);
    options.productId = static_cast<std::uint16_t>(settings.receiverPid);
    options.versionNumber = kVersion;
    options.guard = kCheckByteGuard;
    options.pluggedIn = plugged;
    receiver = &hid.AddReceiver(options);
    MainWindowOptions formOptions;
    formOptions.startup = ReadCommandLine(args);
    // Pointer settings go to the fake desktop backend, whose sets list pointerSettings_follow
    // checks.
    formOptions.applyPointer = [this](const ProfileRecord& p) {
      (void)ApplyPointerSettings(p, desktop);
    };
    formOptions.languageChosen = [this](std::string_view locale) { locales.emplace_back(locale); };
    // The skinned message box is the program's modal window here.
    formOptions.modalOpen = [this] { return hintWindow.visible; };
    const MainWindowPorts ports{clock, window, tray,   trayMenu, languageMenu, buttonMenu, dialogs,
                                fonts, shell,  cursor, text,     messageBox,   instance,   hid};
    form = std::make_unique<TForm1>(ports, settings, profiles, language, formOptions);
    hint = std::make_unique<TFormHint>(
        hintWindow, FormHintContext{.platform = SkinPlatform{&cursor, &text, &clock, "Arial"},
                                    .skinFolder = settings.folders.SkinFolder(),
                                    .uiText = [this](int id) { return language.UiText(id); },
                                    .mainWindowBounds = [this] { return window.Bounds(); },
                                    .mainWindowFont = [] { return std::string("Arial"); }});
    // Attached before Settle, so message boxes raised during start-up already go through the
    // skinned hint window.
    form->AttachMessageBox(hint.get());
    Settle();
  }

  // Twenty seconds of virtual time, so that scheduled work such as arrival handling and downloads
  // has run before the checks.
  void Settle() { clock.Advance(20000); }

  TSkin& Main() { return *form->Pages().MainSkin(); }
  void ClickMain(std::string_view name) { ClickControl(Main(), name, cursor); }
  // Looks the control up by name on the main skin and converts its UTF-16 text for comparison.
  std::string MainText(std::string_view name) { return Utf16ToUtf8(Main().FindButton(name)->Text); }
  std::string ShownTrayPicture() const { return tray.PathOf(tray.shown); }
  // The fake menu's entries are indexed by the id that the window's menu tree gave the Config
  // node.
  bool ConfigEnabled() { return trayMenu.entries[form->TrayMenu().Find("Config")->id].enabled; }

  TempFolder folder{"qv-main"};
  const std::filesystem::path settingsDir = folder.Path();
  Settings settings;
  UiLanguage language;
  ProfileStore profiles{settings};
  VirtualClock clock;
  SimHidController hid{clock};
  SimReceiver* receiver = nullptr;
  FakeFormWindow window, hintWindow;
  FakeTray tray;
  FakePopupMenu trayMenu, languageMenu, buttonMenu;
  FakeFileDialogs dialogs;
  FakeFonts fonts;
  FakeShell shell;
  FakeCursor cursor;
  BoxTextRenderer text;
  FakeMessageBox messageBox;
  FakeInstanceChannel instance;
  testing::FakePointerBackend desktop;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TFormHint> hint;
  // Filled by the languageChosen port each time the window tells the platform a UI locale.
  std::vector<std::string> locales;  // as the platform's own windows were told them
};

// Without a receiver the tray shows the unplugged picture, while the application icon stays the
// connected one. Config is disabled and the instance channel listens. A ConfigClick does nothing,
// and no skin or view is built while the window stays in the tray.
TEST_F(MainWindowTest, start_withoutReceiver_sitsInTheTrayUnplugged) {
  Start({}, false);
  ASSERT_TRUE(form->AppReady());
  EXPECT_TRUE(tray.visible);
  EXPECT_EQ(tray.hint, "Ostravel PERIDOX Mouse Wireless");
  EXPECT_EQ(ShownTrayPicture(), settings.folders.UnpluggedIcon().string());
  EXPECT_EQ(tray.PathOf(tray.appIcon), settings.folders.ConnectedIcon().string());
  EXPECT_FALSE(ConfigEnabled());
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(window.title, kInstanceCaption);
  EXPECT_TRUE(instance.listening);
  // Asking to show without a receiver does nothing.
  form->ConfigClick();
  EXPECT_FALSE(window.visible);
  // Nothing of the window is built while it sits in the tray.
  EXPECT_EQ(form->Pages().MainSkin(), nullptr);
  EXPECT_TRUE(window.views.empty());
}

// The data folder now has no skins, so start-up shows the no-skin message, never shows the tray or
// listens, asks the clock to terminate, and writes nothing to the receiver.
TEST_F(MainWindowTest, start_withoutSkin_saysSoShowsNoTrayAndEnds) {
  settings.folders.data = settingsDir;  // the language tables are loaded already; no skins here
  Start();
  EXPECT_FALSE(form->AppReady());
  EXPECT_EQ(messageBox.shown, std::vector<std::string>{"No Skin Files!!"});
  EXPECT_FALSE(tray.visible);
  EXPECT_FALSE(instance.listening);
  EXPECT_TRUE(clock.Terminating());
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(receiver->Written().empty());  // a refused start leaves the receiver alone
}

// The first arrival downloads the current profile and opens the window, and the help page shows
// the firmware version. An unplug disables Config and hides the window; a later arrival enables
// Config again but does not reopen it.
TEST_F(MainWindowTest, arrivalAndUnplug_switchTrayConfigAndWindow) {
  Start({}, false);
  receiver->PlugIn();
  Settle();
  EXPECT_EQ(ShownTrayPicture(), settings.folders.ConnectedIcon().string());
  EXPECT_TRUE(ConfigEnabled());
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(receiver->Written().empty());  // the current profile went to the mouse
  const TSkin* help = form->Pages().OpenPage(kPageHelp);
  EXPECT_EQ(Utf16ToUtf8(help->FindButton("Firmware Version")->Text), "Hardware Core 1.05");

  receiver->Unplug();
  Settle();
  EXPECT_EQ(ShownTrayPicture(), settings.folders.UnpluggedIcon().string());
  EXPECT_FALSE(ConfigEnabled());
  EXPECT_FALSE(window.visible);

  // Plugged back in: connected again, but only the first arrival opens the window.
  receiver->PlugIn();
  Settle();
  EXPECT_EQ(ShownTrayPicture(), settings.folders.ConnectedIcon().string());
  EXPECT_TRUE(ConfigEnabled());
  EXPECT_FALSE(window.visible);
}

// With "Hide" the receiver is still set up, but only a ConfigClick shows the window.
TEST_F(MainWindowTest, hide_receiverIsSetUpButWindowStaysHidden) {
  Start({"Hide"});
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(receiver->Written().empty());
  form->ConfigClick();
  EXPECT_TRUE(window.visible);
}

// Without a tray host the window is the only way back in, so every arrival opens it, even after
// BUTTON_EXIT hid it.
TEST_F(MainWindowTest, noTrayHost_everyArrivalOpensTheWindow) {
  tray.host = false;
  Start();
  EXPECT_TRUE(window.visible);
  ClickMain("BUTTON_EXIT");
  receiver->Unplug();
  Settle();
  receiver->PlugIn();
  Settle();
  EXPECT_TRUE(window.visible);
}

// Without a tray host the window opens even unplugged, with "---" for the firmware.
TEST_F(MainWindowTest, noTrayHost_startWithoutReceiver_opensTheWindowUnplugged) {
  tray.host = false;
  Start({}, false);
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(MainText("Profile3"), "PROFILE 3");
  const TSkin* help = form->Pages().OpenPage(kPageHelp);
  EXPECT_EQ(Utf16ToUtf8(help->FindButton("Firmware Version")->Text), "Hardware Core ---");
  EXPECT_EQ(ShownTrayPicture(), settings.folders.UnpluggedIcon().string());

  // Edited and applied while unplugged: saved and active, and on the mouse once it comes.
  ClickMain("Profile3");
  // Slot 2 is the button named Profile3; the Copy template replaces its first action.
  profiles.Table()[2].SetAction(0, FindActionTemplate("Copy")->block);
  ClickMain("BUTTON_APPLY");
  Settle();
  // The unplugged APPLY still saves the slot as current and writes nothing. The edit reaches the
  // mouse at the next arrival, seen as a Sequence on button 0.
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("CurrentProfile=2"), std::string::npos);
  EXPECT_TRUE(receiver->Written().empty());
  receiver->PlugIn();
  Settle();
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(receiver->Firmware().State().buttons[0].kind, MouseButtonState::Kind::Sequence);
}

// A "Hide" start stays hidden even without a tray host; only the show instance message opens it.
TEST_F(MainWindowTest, noTrayHost_hideStartStaysHiddenUntilAskedFor) {
  tray.host = false;
  Start({"Hide"}, false);
  EXPECT_FALSE(window.visible);
  form->HandleInstanceMessage({kInstanceMessageShow, kInstanceTags});
  EXPECT_TRUE(window.visible);
}

// English texts reach the skin controls, the buttons page, and the tray and button menus. The
// version text must not be empty, so the "Driver Version: " line cannot pass by accident.
TEST_F(MainWindowTest, texts_areEnglishInTheControlsAndMenus) {
  Start();
  EXPECT_EQ(MainText("Profile3"), "PROFILE 3");
  EXPECT_EQ(MainText("BUTTON_APPLY"), "APPLY");
  EXPECT_EQ(MainText("Buttons"), "BUTTON ASSIGN");
  EXPECT_EQ(MainText("Language"), "English");
  EXPECT_EQ(MainText("Software Version"), "Driver Version: " + ProgramVersionText());
  EXPECT_FALSE(ProgramVersionText().empty());
  const TSkin* buttons = form->Pages().PageSkin(kPageButtons);
  EXPECT_EQ(Utf16ToUtf8(buttons->FindButton("Btn1")->Text), "Left Click");
  EXPECT_EQ(Utf16ToUtf8(buttons->FindButton("BtnExt2")->Text), "Right Click");
  EXPECT_EQ(trayMenu.entries[form->TrayMenu().Find("Config")->id].text, "Control panel");
  EXPECT_EQ(buttonMenu.entries[form->ButtonMenu().Find("Repeat")->id].text, "Redo");
}

// Choosing Follow checks the entry and saves FollowGame=1. A settled game focus makes the link
// hold slot 2 and adds "3: Arena" to the tray hint. Neither the slot's profile file nor
// CurrentProfile=0 in the ini changes.
TEST_F(MainWindowTest, followGame_trayEntryRequestAndHint) {
  test::FakeFocusSource desktopFocus;
  Start();
  form->SetFocusSource(&desktopFocus);
  const int entry = form->TrayMenu().Find("Follow")->id;
  EXPECT_EQ(trayMenu.entries[entry].text, "Follow the game");
  profiles.Table()[2].SetGamePath(u"/opt/arena/arena");
  profiles.Table()[2].SetName(u"Arena");
  const std::string before = ReadFile(profiles.ProfileFilePath(2));

  trayMenu.Choose(entry);
  EXPECT_TRUE(trayMenu.entries[entry].checked);
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("FollowGame=1"), std::string::npos);
  desktopFocus.Focus(77, "/opt/arena/arena");
  Settle();
  EXPECT_EQ(form->Link().HeldSlot(), 2);
  EXPECT_EQ(tray.hint, "Ostravel PERIDOX Mouse Wireless\n3: Arena");
  EXPECT_EQ(ReadFile(profiles.ProfileFilePath(2)), before);
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("CurrentProfile=0"), std::string::npos);

  // The follow request's status argument returns the follower's StatusText; the off argument
  // switches following off, returns home and saves FollowGame=0.
  InstanceReply reply = instance.requestHandler(
      {.number = kInstanceRequestFollow, .tags = kInstanceTags, .argument = kFollowRequestStatus});
  EXPECT_EQ(reply.status, 0);
  EXPECT_NE(reply.text.find("matches: profile 3"), std::string::npos) << reply.text;
  reply = instance.requestHandler(
      {.number = kInstanceRequestFollow, .tags = kInstanceTags, .argument = kFollowRequestOff});
  EXPECT_NE(reply.text.find("following: off"), std::string::npos) << reply.text;
  Settle();
  EXPECT_FALSE(trayMenu.entries[entry].checked);
  EXPECT_EQ(form->Link().HeldSlot(), 0);
  EXPECT_EQ(tray.hint, "Ostravel PERIDOX Mouse Wireless");
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("FollowGame=0"), std::string::npos);
  // Clears the window's pointer to the local focus source before that source goes out of scope.
  form->SetFocusSource(nullptr);
}

// The mouse reports each level twice, so the two-reading rule lets every one show.
TEST_F(MainWindowTest, battery_hintMenuLineAndOneWarningUntilCharged) {
  Start({"Hide"});
  const auto report = [&](std::uint8_t raw) {
    receiver->SendBattery(raw);
    receiver->SendBattery(raw);
    Settle();
  };
  const FakePopupMenu::Entry& line = trayMenu.entries[form->TrayMenu().Find("Battery")->id];
  EXPECT_FALSE(line.visible);
  report(249);
  EXPECT_EQ(tray.hint, "Ostravel PERIDOX Mouse Wireless\nBattery about 100 %");
  EXPECT_TRUE(line.visible);
  EXPECT_FALSE(line.enabled);
  EXPECT_EQ(line.text, "Battery about 100 %");
  EXPECT_TRUE(tray.notifications.empty());

  const std::vector<std::string> oneWarning = {
      "Battery low: The mouse's battery is at about 10 %. Please charge it soon."};
  report(30);
  EXPECT_EQ(tray.notifications, oneWarning);
  EXPECT_EQ(line.text, "Battery about 10 %");
  report(25);
  report(20);
  EXPECT_EQ(tray.notifications, oneWarning);

  // Unplugged, the level is gone; back with the same low level, it is not warned about again.
  receiver->Unplug();
  Settle();
  EXPECT_FALSE(line.visible);
  EXPECT_EQ(tray.hint, "Ostravel PERIDOX Mouse Wireless");
  receiver->PlugIn();
  Settle();
  report(30);
  EXPECT_EQ(tray.notifications, oneWarning);
  EXPECT_EQ(tray.hint, "Ostravel PERIDOX Mouse Wireless\nBattery about 10 %");

  report(200);  // charged: 80 %
  report(30);
  EXPECT_EQ(tray.notifications.size(), 2u);
}

// The threshold of 50 comes from the settings, and index 8 is French. Raw 124 is 49 %, rounded to
// 50 for display, which is not under the threshold. Raw 100 is 40 % and raises the warning in
// French.
TEST_F(MainWindowTest, battery_thresholdComesFromTheSettingsAndSpeaksTheLanguage) {
  settings.batteryLowPercent = 50;
  settings.languageIndex = 8;  // Français
  Start({"Hide"});
  receiver->SendBattery(124);  // 49 %, shown as 50 %: not under the threshold
  Settle();
  EXPECT_TRUE(tray.notifications.empty());
  receiver->SendBattery(100);
  receiver->SendBattery(100);  // 40 %
  Settle();
  EXPECT_EQ(tray.notifications,
            std::vector<std::string>{"Batterie faible: La batterie de la souris est à environ 40 "
                                     "%. Rechargez-la bientôt."});
  EXPECT_EQ(tray.hint, "Ostravel PERIDOX Mouse Wireless\nBatterie environ 40 %");
}

// Raw 149 decodes to 60 % and 371 centivolts. Once unplugged, the firmware, held slot and battery
// are unknown, while the active profile stays 0.
TEST_F(MainWindowTest, statusRequest_answersConnectionProfilesAndBattery) {
  Start({"Hide"});
  receiver->SendBattery(149);
  Settle();
  const InstanceReply reply =
      instance.requestHandler({.number = kInstanceRequestStatus, .tags = kInstanceTags});
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(DecodeReceiverStatus(reply.text),
            (ReceiverStatus{.connected = true,
                            .firmware = "1.05",
                            .activeProfile = 0,
                            .heldSlot = 0,
                            .battery = BatteryReading{.percent = 60, .centiVolts = 371}}))
      << reply.text;
  receiver->Unplug();
  Settle();
  EXPECT_EQ(
      DecodeReceiverStatus(
          instance.requestHandler({.number = kInstanceRequestStatus, .tags = kInstanceTags}).text),
      (ReceiverStatus{.connected = false,
                      .firmware = std::nullopt,
                      .activeProfile = 0,
                      .heldSlot = std::nullopt,
                      .battery = std::nullopt}));
}

// Action text ids 36 and 13 are Copy and the default left click. A ConfigClick while the window is
// open keeps the unapplied edit. Closing with CANCEL and reopening reloads the profiles from their
// files, which discards it.
TEST_F(MainWindowTest, reopen_discardsEditsThatWereNotApplied) {
  Start();
  ASSERT_TRUE(window.visible);
  const ActionBlock copy = FindActionTemplate("Copy")->block;
  profiles.Table()[0].SetAction(0, copy);

  // Config while the window is open reloads nothing.
  form->ConfigClick();
  EXPECT_EQ(profiles.Table()[0].Action(0).TextId(), 36);

  ClickMain("BUTTON_CANCEL");
  EXPECT_FALSE(window.visible);
  form->ConfigClick();
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(profiles.Table()[0].Action(0).TextId(), 13);
  EXPECT_EQ(Utf16ToUtf8(form->Pages().PageSkin(kPageButtons)->FindButton("Btn1")->Text),
            "Left Click");
}

// All profile files are removed first, so the 1811-byte check shows that APPLY writes every slot's
// file, not only the edited one. The Copy template reaches the mouse as a sequence of four events.
TEST_F(MainWindowTest, applyOnProfile3_makesItActiveSavedAndOnTheMouse) {
  Start();
  ClickMain("Profile3");
  ASSERT_EQ(profiles.CurrentProfile(), 2);
  profiles.Table()[2].SetAction(0, FindActionTemplate("Copy")->block);
  for (int slot = 0; slot < kProfileCount; ++slot) {
    std::filesystem::remove(profiles.ProfileFilePath(slot));
  }
  ClickMain("BUTTON_APPLY");
  Settle();

  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("CurrentProfile=2"), std::string::npos);
  for (int slot = 0; slot < kProfileCount; ++slot) {
    EXPECT_EQ(std::filesystem::file_size(profiles.ProfileFilePath(slot)), 1811u) << slot;
  }
  const MouseButtonState& first = receiver->Firmware().State().buttons[0];
  EXPECT_EQ(first.kind, MouseButtonState::Kind::Sequence);
  EXPECT_EQ(first.events.size(), 4u);
  EXPECT_TRUE(window.enabled);

  // Closed and reopened, the window shows profile 3 with its applied edit.
  ClickMain("BUTTON_CANCEL");
  form->ConfigClick();
  EXPECT_EQ(profiles.CurrentProfile(), 2);
  EXPECT_TRUE(Main().IsButtonChecked("Profile3"));
  EXPECT_EQ(profiles.Table()[2].Action(0).TextId(), 36);
}

// Only the speed differs from the default profile, so at start-up the only setting sent is the
// speed. After the desktop matches again, an applied speed of 20 sends exactly that one change.
TEST_F(MainWindowTest, pointerSettings_followTheReceiverAtStartAndEachApply) {
  // The desktop has the default profile's values except for the speed.
  const ProfileRecord defaults = DefaultProfile(0);
  desktop.acceleration = PointerReading<MouseAcceleration>::Of({0, 0, defaults.EnhancePrecision()});
  desktop.doubleClickTime = PointerReading<int>::Of(defaults.DoubleClickTime());
  desktop.wheelLines = PointerReading<int>::Of(defaults.WheelLines());
  desktop.speed = PointerReading<int>::Of(defaults.PointerSpeed() + 1);
  // Plugged in from the start: the first download runs while the window is being built.
  Start();
  EXPECT_EQ(desktop.sets,
            (std::vector<std::string>{"speed " + std::to_string(defaults.PointerSpeed())}));

  desktop.sets.clear();
  desktop.speed = PointerReading<int>::Of(defaults.PointerSpeed());
  ClickMain("Profile3");
  profiles.Table()[2].SetPointerSpeed(20);
  ClickMain("BUTTON_APPLY");
  Settle();
  EXPECT_EQ(desktop.sets, (std::vector<std::string>{"speed 20"}));
}

// A folder where a profile file belongs cannot be replaced by anyone, root included, and an
// export into a missing folder cannot be made: both are told in the message box, naming the
// file and the reason, and the edited profile stays in memory.
TEST_F(MainWindowTest, fileFailures_showTheFileAndReasonAndKeepTheEdit) {
  Start();
  std::vector<std::string> shown;
  hintWindow.onModal = [&] {
    shown.push_back(Utf16ToUtf8(hint->MessageSkin()->FindButton("Message")->Text));
  };
  ClickMain("Profile2");
  profiles.Table()[1].SetAction(0, FindActionTemplate("Copy")->block);
  // A directory in place of slot 1's file makes its save fail. Slot 0's file is removed to show
  // that the other slots are still written.
  const std::filesystem::path blocked = profiles.ProfileFilePath(1);
  std::filesystem::remove(blocked);
  std::filesystem::create_directory(blocked);
  std::filesystem::remove(profiles.ProfileFilePath(0));

  ClickMain("BUTTON_APPLY");
  Settle();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            blocked.string() + "\n" + test::SystemReason(test::SystemFailure::TargetIsAFolder));
  EXPECT_EQ(profiles.Table()[1].Action(0).TextId(), 36);
  EXPECT_EQ(std::filesystem::file_size(profiles.ProfileFilePath(0)), 1811u) << "the rest is saved";

  // The export target's parent folder does not exist, so the Save dialog's result fails with
  // FolderMissing.
  const std::filesystem::path nowhere = settingsDir / "missing" / "mine.pro";
  dialogs.saveResult = nowhere.string();
  ClickMain("Save");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1],
            nowhere.string() + "\n" + test::SystemReason(test::SystemFailure::FolderMissing));
  EXPECT_EQ(profiles.Table()[1].Action(0).TextId(), 36);
}

// A profile file found damaged is repaired when the profiles are loaded; when it cannot be
// written, the user is told once, not at every opening of the window.
TEST_F(MainWindowTest, failedRepair_isToldOnceAcrossReloads) {
  Start();
  std::vector<std::string> shown;
  hintWindow.onModal = [&] {
    shown.push_back(Utf16ToUtf8(hint->MessageSkin()->FindButton("Message")->Text));
  };
  const std::filesystem::path profileFolder = settings.folders.ProfileFolder();
  std::filesystem::remove_all(profileFolder);
  // A file where the folder belongs: no repair can be written.
  std::ofstream(profileFolder) << "not a folder";
  for (int reload = 0; reload < 2; ++reload) {
    ClickMain("BUTTON_CANCEL");
    form->ConfigClick();
    Settle();
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], profiles.ProfileFilePath(0).string() + "\nthe folder cannot be created");
  EXPECT_EQ(hintWindow.modalRuns, 1);
}

// With a high scale factor the screen may be smaller than the window: its top-left corner,
// where the title and the close control are, stays on the screen; a fitting one is centred.
TEST_F(MainWindowTest, placement_keepsTheTopLeftCornerOnASmallScreen) {
  const struct {
    PixelSize screen;
    PixelPoint topLeft;
  } cases[] = {{{800, 500}, {0, 0}}, {{1100, 600}, {0, 0}}, {{1920, 1080}, {380, 192}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.width);
    // Destroys the previous window so that each case starts afresh on its screen size.
    form.reset();
    window.screen = c.screen;
    Start();
    ASSERT_TRUE(window.visible);
    EXPECT_EQ(window.bounds.left, c.topLeft.x);
    EXPECT_EQ(window.bounds.top, c.topLeft.y);
    EXPECT_EQ(window.bounds.Width(), Main().ComposedImage().Width());
  }
}

// The window moved to a screen of another scale: its pictures are composed again for it, on the
// page it showed, with the edits not applied yet; the same scale again rebuilds nothing.
TEST_F(MainWindowTest, scaleChange_composesThePagesAgainOnTheShownPageKeepingEdits) {
  Start();
  ASSERT_TRUE(window.visible);
  profiles.Table()[0].SetAction(0, FindActionTemplate("Copy")->block);
  ClickMain(Pages()[kPageSensitivity].tab);
  ASSERT_EQ(form->Pages().CurrentPage(), kPageSensitivity);
  const PixelRect before = window.bounds;

  window.scale = 2.0;
  form->WindowScaleChanged();
  EXPECT_EQ(Main().Scale(), 2.0);
  EXPECT_EQ(Main().ComposedImage().Width(), 2 * before.Width());
  EXPECT_EQ(window.bounds, before) << "the window's coordinates are the scale's business";
  EXPECT_EQ(form->Pages().CurrentPage(), kPageSensitivity);
  EXPECT_TRUE(Main().IsButtonChecked(Pages()[kPageSensitivity].tab));
  ASSERT_NE(form->Pages().PageSkin(kPageSensitivity), nullptr);
  EXPECT_EQ(form->Pages().PageSkin(kPageSensitivity)->Scale(), 2.0);
  TSkin* buttons = form->Pages().OpenPage(kPageButtons);
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(Utf16ToUtf8(buttons->FindButton("Btn1")->Text), "Copy");

  const TSkin* composed = form->Pages().MainSkin();
  form->WindowScaleChanged();
  EXPECT_EQ(form->Pages().MainSkin(), composed);
}

// The first locale "en" is told at start-up. German is table 3 and text 81 is the cancel label;
// its German text must differ from "CANCEL", so a label left in English fails. The file dialogs
// are told "de".
TEST_F(MainWindowTest, languageMenu_choosesSavesAndRefreshesOnlyOnChange) {
  Start();
  EXPECT_EQ(locales, std::vector<std::string>{"en"});
  const MenuNode* german = form->LanguageMenu().Find("TntListBoxGerman");
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(languageMenu.entries[german->id].text, "Deutsch");
  EXPECT_EQ(form->LanguageMenu().Root().children.size(), 18u);

  languageMenu.Choose(german->id);
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("Language=3"), std::string::npos);
  const std::string cancel(language.Tables().Text(3, 81));
  ASSERT_FALSE(cancel.empty());
  EXPECT_NE(cancel, "CANCEL");
  EXPECT_EQ(MainText("BUTTON_CANCEL"), cancel);
  EXPECT_EQ(MainText("Language"), "Deutsch");
  EXPECT_EQ(locales, (std::vector<std::string>{"en", "de"})) << "the file dialogs follow";

  // The same language again writes nothing.
  std::ofstream(settings.folders.ConfigIni()) << "[Setting]\nLanguage=7\n";
  languageMenu.Choose(german->id);
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("Language=7"), std::string::npos);
  EXPECT_EQ(locales.size(), 2u);
}

// Popup position is window origin plus the control's left + 1 and its bottom edge: 100 + left + 1,
// 50 + bottom. The item width is the control's width less 19, and the measure callback gives 19
// pixels of height and a width of at least that, keeping a larger one such as 500.
TEST_F(MainWindowTest, languageButton_opensTheMenuBelowTheControl) {
  Start();
  window.bounds = {100, 50, 1100, 650};
  ClickMain("Language");
  ASSERT_EQ(languageMenu.popups.size(), 1u);
  const PixelRect r = Main().FindButton("Language")->BaseRect;
  EXPECT_EQ(languageMenu.popups[0], (PixelPoint{100 + r.left + 1, 50 + r.bottom}));
  EXPECT_EQ(form->Sizing().itemWidth, r.Width() - 1 - 18);
  const auto measure = languageMenu.entries[form->LanguageMenu().Find("TntListBoxEng")->id].measure;
  ASSERT_TRUE(measure);
  EXPECT_EQ(measure(0, {10, 30}).height, 19);
  EXPECT_EQ(measure(0, {10, 30}).width, r.Width() - 19);
  EXPECT_EQ(measure(0, {500, 30}).width, 500);
}

// A close message with a wrong tag32 is ignored. The correct tags request the exit once, terminate
// the clock and hide the window.
TEST_F(MainWindowTest, instanceMessages_showAndClose) {
  Start({"Hide"});
  ASSERT_TRUE(instance.handler);
  instance.handler({kInstanceMessageShow, kInstanceTags});
  EXPECT_TRUE(window.visible);
  instance.handler({kInstanceMessageClose, {kInstanceTags.tag16, kInstanceTags.tag32 + 1}});
  EXPECT_FALSE(clock.Terminating());
  instance.handler({kInstanceMessageClose, kInstanceTags});
  EXPECT_EQ(form->ExitRequested(), 1);
  EXPECT_TRUE(clock.Terminating());
  EXPECT_FALSE(window.visible);
}

// Argument 2 is slot 3. Fifteen writes to the receiver make up one download. The profile becomes
// current and is saved, but the window stays hidden and unbuilt.
TEST_F(MainWindowTest, applyRequest_selectsAppliesAndAnswersOnce) {
  Start({"Hide"});
  const std::size_t before = receiver->Written().size();
  const InstanceReply reply = instance.requestHandler(
      {.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = 2});
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reply.text, "slot 3 is the active profile; the mouse took it");
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("CurrentProfile=2"), std::string::npos);
  EXPECT_EQ(profiles.CurrentProfile(), 2);  // the window, not built in the tray, shows it later
  EXPECT_EQ(receiver->Written().size() - before, 15u);  // one download of the default profile
  EXPECT_FALSE(window.visible);  // a script's switch does not open the window
}

// Wrong tags are refused with status 1 and slot 5 with status 2, and neither saves anything. A
// valid slot with no receiver saves CurrentProfile=1 but still answers 1, because nothing reached
// the mouse.
TEST_F(MainWindowTest, applyRequest_refusalsAndAFailedDownloadAnswerFailure) {
  Start({}, false);
  InstanceReply reply = instance.requestHandler(
      {.number = kInstanceRequestApply, .tags = {.tag16 = 1, .tag32 = 2}, .argument = 1});
  EXPECT_EQ(reply.status, 1);
  reply = instance.requestHandler(
      {.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = 5});
  EXPECT_EQ(reply.status, 2);
  EXPECT_EQ(ReadFile(settings.folders.ConfigIni()).find("CurrentProfile=1"), std::string::npos);

  reply = instance.requestHandler(
      {.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = 1});
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.text, "slot 2 is the active profile, but no receiver is connected");
  EXPECT_NE(ReadFile(settings.folders.ConfigIni()).find("CurrentProfile=1"), std::string::npos);
}

// With 50 ms of latency per report the APPLY's download is still running at 20 ms, so the request
// is answered busy. The running download completes, and the current profile stays 0.
TEST_F(MainWindowTest, applyRequest_duringADownload_isAnsweredBusyAndLeavesItAlone) {
  Start();
  receiver->SetLatencyMs(50);
  InstanceReply during;
  clock.At(20, [&] {
    during = instance.requestHandler(
        {.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = 3});
  });
  ClickMain("BUTTON_APPLY");
  EXPECT_EQ(during.status, kInstanceReplyBusy) << during.text;
  EXPECT_EQ(during.text, "slot 4 was not applied: qv217r-config is writing a profile");
  EXPECT_TRUE(form->Link().LastDownload().complete);
  EXPECT_EQ(profiles.CurrentProfile(), 0);
}

// A profile file as another copy of the program exports it: slot 3's default with its own
// pointer speed.
std::filesystem::path ExportedProfile(const std::filesystem::path& folder, std::int32_t speed) {
  ProfileTable table{};
  ResetProfiles(table, -1);
  ProfileRecord record = table[2];
  record.SetPointerSpeed(speed);
  const std::filesystem::path file = folder / "mine.pro";
  EXPECT_TRUE(WriteProfileFile(file, record));
  return file;
}

// Builds the import request for the given zero-based slot and file.
InstanceMessage ImportRequest(int slot, const std::filesystem::path& file) {
  return {.number = kInstanceRequestImport,
          .tags = kInstanceTags,
          .argument = slot,
          .path = file.string()};
}

// The window open on slot 3 takes the import into its own table, so its APPLY writes the
// imported profile and not its older copy.
TEST_F(MainWindowTest, importRequest_isShownAndKeptByTheNextApply) {
  Start();
  ClickMain("Profile3");
  ASSERT_NE(profiles.Table()[2].PointerSpeed(), 17);
  const std::filesystem::path file = ExportedProfile(folder.Path(), 17);
  const InstanceReply reply = instance.requestHandler(ImportRequest(2, file));
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reply.text, "imported " + file.string() + " into slot 3");
  EXPECT_EQ(ReadProfileFile(profiles.ProfileFilePath(2)).record->PointerSpeed(), 17);
  EXPECT_EQ(profiles.CurrentProfile(), 2);

  ClickMain("BUTTON_APPLY");
  Settle();
  EXPECT_EQ(profiles.Table()[2].PointerSpeed(), 17);
  EXPECT_EQ(ReadProfileFile(profiles.ProfileFilePath(2)).record->PointerSpeed(), 17);
}

// An unreadable or missing file answers 1 and leaves both the slot's table entry and its file
// unchanged; slot 5 answers 2. The reset replaces slot 4's unapplied edit in memory and on disk
// with the default. Profile2 stays current, and nothing is written to the receiver.
TEST_F(MainWindowTest, importAndResetRequests_changeOnlyTheirSlotAndRefuseBadInput) {
  Start();
  ClickMain("Profile2");
  profiles.Table()[3].SetPointerSpeed(3);  // an edit in the window, not saved
  const std::string before = ReadFile(profiles.ProfileFilePath(3));
  const std::size_t written = receiver->Written().size();

  // A file that is not a profile changes nothing, and the answer says why.
  const std::filesystem::path bad = folder.Path() / "short.pro";
  std::ofstream(bad) << "not a profile";
  InstanceReply reply = instance.requestHandler(ImportRequest(3, bad));
  EXPECT_EQ(reply.status, 1);
  EXPECT_THAT(reply.text, ::testing::StartsWith(bad.string() + ": "));
  EXPECT_THAT(reply.text, ::testing::EndsWith("; slot 4 is unchanged"));
  EXPECT_EQ(profiles.Table()[3].PointerSpeed(), 3);
  EXPECT_EQ(ReadFile(profiles.ProfileFilePath(3)), before);
  reply = instance.requestHandler(ImportRequest(3, folder.Path() / "missing.pro"));
  EXPECT_EQ(reply.status, 1);
  reply = instance.requestHandler(ImportRequest(5, ExportedProfile(folder.Path(), 17)));
  EXPECT_EQ(reply.status, 2);

  // A reset through the running copy: slot 4's edit goes, slot 2 stays the one shown, and the
  // mouse gets nothing until an APPLY.
  reply = instance.requestHandler(
      {.number = kInstanceRequestReset, .tags = kInstanceTags, .argument = 3});
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(reply.text, "slot 4 holds the default profile");
  ProfileTable defaults{};
  ResetProfiles(defaults, -1);
  EXPECT_EQ(profiles.Table()[3].PointerSpeed(), defaults[3].PointerSpeed());
  EXPECT_EQ(ReadProfileFile(profiles.ProfileFilePath(3)).record->PointerSpeed(),
            defaults[3].PointerSpeed());
  EXPECT_EQ(profiles.CurrentProfile(), 1);
  EXPECT_EQ(receiver->Written().size(), written);
}

// RESTORE TO DEFAULT's warning is open on profile 1: the tool's requests wait for it, and its
// OK resets the slot it was asked about.
TEST_F(MainWindowTest, requestsWhileAModalWindowIsOpen_areAnsweredBusy) {
  Start();
  profiles.Table()[0].SetPointerSpeed(3);
  profiles.Table()[2].SetPointerSpeed(4);
  std::vector<InstanceReply> during;
  hintWindow.onModal = [&] {
    for (const InstanceMessage& m :
         {InstanceMessage{.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = 2},
          InstanceMessage{.number = kInstanceRequestReset, .tags = kInstanceTags, .argument = 2},
          ImportRequest(2, ExportedProfile(folder.Path(), 17)),
          InstanceMessage{.number = kInstanceRequestFollow,
          .tags = kInstanceTags,
          .argument = kFollowRequestOn}}) {
      during.push_back(instance.requestHandler(m));
    }
    // Asking what is followed changes nothing and is answered.
    during.push_back(instance.requestHandler({.number = kInstanceRequestFollow,
                                              .tags = kInstanceTags,
                                              .argument = kFollowRequestStatus}));
    ClickControl(*hint->MessageSkin(), "BUTTON_OK", cursor);
  };
  ClickMain("Reset");
  Settle();
  ASSERT_EQ(during.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(during[i].status, kInstanceReplyBusy) << i << ": " << during[i].text;
    EXPECT_THAT(during[i].text, ::testing::HasSubstr("one of its windows waits for an answer"));
  }
  EXPECT_EQ(during[0].text,
            "slot 3 was not applied: qv217r-config is busy, one of its windows waits for an "
            "answer");
  EXPECT_EQ(during[4].status, 0) << during[4].text;
  EXPECT_EQ(profiles.CurrentProfile(), 0);
  EXPECT_NE(profiles.Table()[0].PointerSpeed(), 3);  // slot 1 was reset
  EXPECT_EQ(profiles.Table()[2].PointerSpeed(), 4);
  EXPECT_FALSE(form->Follower().Enabled());

  // Closed, the next request goes ahead.
  const InstanceReply after = instance.requestHandler(
      {.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = 2});
  EXPECT_EQ(after.status, 0) << after.text;
  EXPECT_EQ(profiles.CurrentProfile(), 2);
}

// Records the watched folder and the change handler, so a test can report a file name as changed
// by calling `changed` itself.
class FakeFolderWatch final : public FolderWatch {
 public:
  bool Start(const std::filesystem::path& watched,
             std::function<void(const std::string&)> handler) override {
    folder = watched;
    changed = std::move(handler);
    return true;
  }
  std::filesystem::path folder;
  std::function<void(const std::string&)> changed;
};

// Another program writes a slot's file (a copy into the folder, a sync tool).
void WriteOutside(const std::filesystem::path& file, std::int32_t speed) {
  ProfileTable table{};
  ResetProfiles(table, -1);
  ProfileRecord record = table[0];
  record.SetPointerSpeed(speed);
  ASSERT_TRUE(WriteProfileFile(file, record));
}

// A changed slot file that the window has not edited is reloaded, whether or not it is the slot
// shown. A half-written file and a name that is no slot's are ignored. After APPLY, change reports
// for the program's own files show no message.
TEST_F(MainWindowTest, profileFileChangedOutside_reloadsASlotTheWindowHasNotEdited) {
  Start();
  ClickMain("Profile3");
  FakeFolderWatch watch;
  form->WatchProfileFolder(watch);
  EXPECT_EQ(watch.folder, settings.folders.ProfileFolder());
  ASSERT_TRUE(watch.changed);

  for (const int slot : {2, 4}) {  // the slot shown and one that is not
    WriteOutside(profiles.ProfileFilePath(slot), 17);
    watch.changed(profiles.ProfileFilePath(slot).filename().string());
    EXPECT_EQ(profiles.Table()[static_cast<std::size_t>(slot)].PointerSpeed(), 17) << slot;
  }
  EXPECT_EQ(profiles.CurrentProfile(), 2);
  // Names that are no slot's, and a file still being copied, change nothing.
  std::ofstream(profiles.ProfileFilePath(1)) << "half a cop";
  const std::int32_t speed2 = profiles.Table()[1].PointerSpeed();
  watch.changed(profiles.ProfileFilePath(1).filename().string());
  watch.changed("notes.txt");
  EXPECT_EQ(profiles.Table()[1].PointerSpeed(), speed2);

  // The program's own writes are no news: APPLY saves and nothing is said.
  ClickMain("BUTTON_APPLY");
  Settle();
  for (int slot = 0; slot < kProfileCount; ++slot) {
    watch.changed(profiles.ProfileFilePath(slot).filename().string());
  }
  EXPECT_EQ(hintWindow.modalRuns, 0);
  EXPECT_EQ(ReadProfileFile(profiles.ProfileFilePath(2)).record->PointerSpeed(), 17);
}

// An edited slot keeps its edit when its file changes outside, and APPLY writes the edit over it.
// The warning that another program had changed the file appears on the first save only; the
// comparison ignores case.
TEST_F(MainWindowTest, editedSlotChangedOutside_keepsItsEditsAndTheSaveSaysSoOnce) {
  Start();
  FakeFolderWatch watch;
  form->WatchProfileFolder(watch);
  std::vector<std::string> said;
  hintWindow.onModal = [&] {
    said.push_back(Utf16ToUtf8(hint->MessageSkin()->FindButton("Message")->Text));
    ClickControl(*hint->MessageSkin(), "BUTTON_OK", cursor);
  };
  const std::string name = profiles.ProfileFilePath(0).filename().string();
  for (const std::int32_t edit : {3, 4}) {
    profiles.Table()[0].SetPointerSpeed(edit);  // edited in the window, not applied yet
    WriteOutside(profiles.ProfileFilePath(0), 17);
    watch.changed(name);
    EXPECT_EQ(profiles.Table()[0].PointerSpeed(), edit);
    ClickMain("BUTTON_APPLY");
    Settle();
    EXPECT_EQ(ReadProfileFile(profiles.ProfileFilePath(0)).record->PointerSpeed(), edit);
  }
  ASSERT_EQ(said.size(), 1u);
  std::string lower = said[0];
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_THAT(lower, ::testing::HasSubstr("another program had changed this file"));
}

// The window's close handler refuses to close, returning false, and only hides; the tray's Exit
// terminates.
TEST_F(MainWindowTest, trayExit_endsWhileCloseOnlyHides) {
  Start();
  ASSERT_TRUE(window.closeHandler);
  EXPECT_FALSE(window.closeHandler());
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(clock.Terminating());
  trayMenu.Choose(form->TrayMenu().Find("Exit")->id);
  EXPECT_TRUE(clock.Terminating());
}

// At logoff the process ends right after the session-end save: a DPI level that the mouse has
// just reported, whose save still waits for the follow interval, is written at once.
TEST_F(MainWindowTest, sessionEnd_writesTheDpiLevelTheMouseJustReported) {
  Start();
  const auto savedLevel = [this] { return ReadFile(settingsDir / "currentDpi.ini"); };
  receiver->SendDpiLevel(1);
  clock.Advance(5);
  receiver->SendDpiLevel(3);
  clock.Advance(5);
  ASSERT_THAT(savedLevel(), ::testing::HasSubstr("DPI=1"));
  form->SaveBeforeSessionEnd();
  EXPECT_THAT(savedLevel(), ::testing::HasSubstr("DPI=3"));
}

// With the button still down, the double-click handler waits until the scheduled release at 500 ms
// before it shows the window.
TEST_F(MainWindowTest, trayDoubleClick_opensOnlyAfterTheButtonIsReleased) {
  Start({"Hide"});
  cursor.down = true;
  clock.At(500, [this] { cursor.down = false; });
  const auto start = clock.NowMs();
  ASSERT_TRUE(tray.doubleClick);
  tray.doubleClick();
  EXPECT_TRUE(window.visible);
  EXPECT_GE(clock.NowMs() - start, 500);
}

// At 20 ms into the 50 ms-latency download both the window and the tray's mouse input are
// disabled; both are enabled again once ClickMain returns.
TEST_F(MainWindowTest, downloadRunning_disablesWindowAndTray) {
  Start();
  bool disabledDuring = false;
  receiver->SetLatencyMs(50);
  clock.At(20, [&] { disabledDuring = !window.enabled && !tray.mouseEnabled; });
  ClickMain("BUTTON_APPLY");
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(window.enabled);
  EXPECT_TRUE(tray.mouseEnabled);
}

// CANCEL on the warning keeps button 2's Copy action (text id 36) and writes nothing. OK restores
// the default (id 14), downloads it, and frees the message skin once the box closes.
TEST_F(MainWindowTest, reset_declinedKeepsConfirmedRestoresAndApplies) {
  Start();
  profiles.Table()[0].SetAction(1, FindActionTemplate("Copy")->block);
  hintWindow.onModal = [this] { ClickControl(*hint->MessageSkin(), "BUTTON_CANCEL", cursor); };
  receiver->ClearWritten();
  ClickMain("Reset");
  EXPECT_EQ(hintWindow.modalRuns, 1);
  EXPECT_EQ(profiles.Table()[0].Action(1).TextId(), 36);
  EXPECT_TRUE(receiver->Written().empty());

  hintWindow.onModal = [this] {
    TSkin& box = *hint->MessageSkin();
    EXPECT_EQ(Utf16ToUtf8(box.FindButton("Caption Title")->Text), "Warning!");
    EXPECT_EQ(Utf16ToUtf8(box.FindButton("Message")->Text),
              "ARE YOU SURE YOU WANT TO CONTINUE?\nALL SETTINGS WILL BE LOST!");
    ClickControl(box, "BUTTON_OK", cursor);
  };
  ClickMain("Reset");
  Settle();
  EXPECT_EQ(profiles.Table()[0].Action(1).TextId(), 14);
  EXPECT_FALSE(receiver->Written().empty());
  EXPECT_EQ(hint->MessageSkin(), nullptr);
}

// Only BUTTON_OK gives 1; cancel, exit, a click on the message and a close without any click all
// give 2.
TEST_F(MainWindowTest, messageBox_resultsOfItsControlsAndOfOtherCloses) {
  Start();
  struct Case {
    std::string control;  // empty: closed some other way
    int result;
  };
  for (const Case& c : {Case{"BUTTON_OK", 1}, Case{"BUTTON_CANCEL", 2}, Case{"BUTTON_EXIT", 2},
                        Case{"Message", 2}, Case{"", 2}}) {
    hintWindow.onModal = [&] {
      if (!c.control.empty()) ClickControl(*hint->MessageSkin(), c.control, cursor);
    };
    EXPECT_EQ(ShowSkinMessageIds(
                  *hint, [this](int id) { return language.UiText(id); }, 97, -1, -1),
              c.result)
        << c.control;
  }
}

// Return and Escape map to OK and Cancel, and the window title is the box's "Warning!" caption.
TEST_F(MainWindowTest, messageBox_returnIsOkEscapeIsCancelAndItIsTitledByItsTitle) {
  Start();
  for (const auto& [key, result] :
       {std::pair{DialogKey::Confirm, kMessageOk}, std::pair{DialogKey::Cancel, kMessageCancel}}) {
    hintWindow.onModal = [this, key = key] { EXPECT_TRUE(hintWindow.PressDialogKey(key)); };
    EXPECT_EQ(ShowSkinMessageIds(
                  *hint, [this](int id) { return language.UiText(id); }, 97, -1, -1),
              result);
    EXPECT_EQ(hintWindow.title, "Warning!");
  }
}

// With no message skin in the folder the box returns cancel without any modal run.
TEST_F(MainWindowTest, messageBox_withoutItsSkin_cancelsShowingNothing) {
  Start();
  TFormHint bare(hintWindow, FormHintContext{.platform = SkinPlatform{&cursor, &text, &clock},
                                             .skinFolder = settingsDir,
                                             .uiText = [](int) { return std::string("x"); },
                                             .mainWindowBounds = {},
                                             .mainWindowFont = {}});
  EXPECT_EQ(ShowSkinMessage(bare, "message", "", ""), kMessageCancel);
  EXPECT_EQ(hintWindow.modalRuns, 0);
}

}  // namespace
// Page, profile and APPLY clicks each switch the hook off with the remembered flag and never
// install or remove it. Closing the window and destroying it each remove it exactly once.
TEST_F(MainWindowTest, keyboardHook_closeRemovesItWhilePagesAndDownloadsSwitchItOff) {
  Start();
  std::vector<std::string> calls;
  form->SetInstallKeyboardHook([&](bool on) { calls.push_back(on ? "install" : "remove"); });
  form->SetKeyboardHookSwitch([&](bool on, bool remember) {
    calls.push_back(std::string(on ? "on" : "off") + (remember ? " remembered" : ""));
  });
  const auto callsOf = [&](const std::function<void()>& action) {
    calls.clear();
    action();
    return calls;
  };
  using ::testing::Each;
  using ::testing::ElementsAre;
  using ::testing::IsEmpty;
  using ::testing::Not;
  for (const char* control : {"Sensitivity", "Profile2", "BUTTON_APPLY"}) {
    const std::vector<std::string> made = callsOf([&] { ClickMain(control); });
    EXPECT_THAT(made, Not(IsEmpty())) << control;
    EXPECT_THAT(made, Each(std::string("off remembered"))) << control;
  }
  Settle();
  ASSERT_TRUE(window.closeHandler);
  EXPECT_THAT(callsOf([&] { (void)window.closeHandler(); }), ElementsAre("remove"));
  EXPECT_THAT(callsOf([&] { form.reset(); }), ElementsAre("remove"));
}

}  // namespace qv::test

namespace qv::test {
namespace {

// The pages and the profile dialog as the application wires them.
class MainWindowPagesTest : public MainWindowTest {
 protected:
  // Starts the window and gives it the profile dialog as the application does, built from the
  // members below.
  void StartWired() {
    Start();
    form->SetProfileDialog([this](const std::u16string& name, const std::u16string& path) {
      return RunProfileDialog(profileDialog, name, path);
    });
  }
  TSkin& ButtonsPage() { return *form->Pages().PageSkin(kPageButtons); }
  TSkin& Sens() { return *form->Pages().OpenPage(kPageSensitivity); }
  int MenuEntry(const std::string& name) { return form->ButtonMenu().Find(name)->id; }
  // Runs the profile dialog from a main window control, doing `inside` while it shows.
  void RunDialogFrom(std::string_view control, std::function<void()> inside) {
    editWindow.onModal = [this, inside] {
      inside();
      editWindow.onModal = nullptr;
    };
    ClickMain(control);
  }
  void ClickDialog(std::string_view control) {
    ClickControl(*profileDialog.DialogSkin(), control, cursor);
  }

  FakeFormWindow editWindow;
  FakeNativeEdit nameEdit, pathEdit;
  FakeFileDialogs editFiles;
  // Uses the same skin folder and text lookup as the main window, so the dialog has real controls
  // to click.
  TFormEdit profileDialog{FormEditPorts{editWindow, nameEdit, pathEdit, editFiles},
                          FormEditContext{.platform = SkinPlatform{&cursor, &text, &clock},
                                          .skinFolder = settings.folders.SkinFolder(),
                                          .uiText = [this](int id) { return language.UiText(id); },
                                          .mainWindowBounds = [this] { return window.Bounds(); },
                                          .mainWindowFont = [] { return std::string("Arial"); }}};
};

// The menu opens below Btn6, offset by the page's position inside the window. Btn6 shows only
// DpiDec of the DPI entries. The Copy choice sets action 5, id 36, on both Btn6 and BtnExt6, and
// the hover state is cleared. Btn1, the only left click, shows a message and no menu.
TEST_F(MainWindowPagesTest, buttonMenu_opensBelowTheControlWithItsDpiEntriesAndAssigns) {
  StartWired();
  window.bounds = {100, 50, 1100, 650};
  buttonMenu.choose = MenuEntry("Copy");
  ClickControl(ButtonsPage(), "Btn6", cursor);
  ASSERT_EQ(buttonMenu.popups.size(), 1u);
  const TSkinButton& btn6 = *ButtonsPage().FindButton("Btn6");
  const PixelPoint page = ButtonsPage().SkinImage().Position();
  EXPECT_EQ(buttonMenu.popups[0], (PixelPoint{100 + page.x + btn6.BaseRect.left + 1,
                                              50 + page.y + btn6.BaseRect.bottom}));
  EXPECT_TRUE(buttonMenu.entries[MenuEntry("DpiDec")].visible);
  EXPECT_FALSE(buttonMenu.entries[MenuEntry("DpiCycle")].visible);
  EXPECT_FALSE(buttonMenu.entries[MenuEntry("DpiInc")].visible);
  EXPECT_EQ(profiles.Current().Action(5).TextId(), 36);
  EXPECT_EQ(Utf16ToUtf8(btn6.Text), "Copy");
  EXPECT_EQ(Utf16ToUtf8(ButtonsPage().FindButton("BtnExt6")->Text), "Copy");
  EXPECT_FALSE(btn6.MainPart.Hover);

  ClickControl(ButtonsPage(), "Btn1", cursor);  // the only left click: the message, no menu
  EXPECT_EQ(buttonMenu.popups.size(), 1u);
  EXPECT_EQ(hintWindow.modalRuns, 1);
}

// The sensitivity controls and Btn2's text are set to other values after CANCEL, so only the
// reload on reopening can show the applied 1000 Hz (rate code 8), Mode3, speed 5 and Copy.
TEST_F(MainWindowPagesTest, appliedEdits_areShownAgainWhenTheWindowReopens) {
  StartWired();
  buttonMenu.choose = MenuEntry("Copy");
  ClickControl(ButtonsPage(), "Btn2", cursor);
  ClickMain("Sensitivity");
  ClickControl(Sens(), "1000Hz", cursor);
  ClickControl(Sens(), "Mode3", cursor);
  Sens().FindButton("Slider Pointer Speed")->Value = 5;
  form->Sensitivity().Click(Sens(), *Sens().FindButton("Slider Pointer Speed"));
  ClickMain("BUTTON_APPLY");
  Settle();
  ClickMain("BUTTON_CANCEL");
  // Shown as something else meanwhile, so that only the reload can bring the values back.
  Sens().SetButtonChecked("125Hz", true);
  Sens().SetSliderValue("Slider Pointer Speed", 0);
  ButtonsPage().SetButtonText("Btn2", u"");
  form->ConfigClick();

  EXPECT_EQ(profiles.Current().PollingRate(), 8);
  EXPECT_TRUE(Sens().IsButtonChecked("1000Hz"));
  EXPECT_TRUE(Sens().IsButtonChecked("Mode3"));
  EXPECT_EQ(Sens().FindButton("Slider Pointer Speed")->Value, 5);
  EXPECT_EQ(Sens().FindButton("Spin Pointer Speed")->Value, 5);
  EXPECT_EQ(Utf16ToUtf8(ButtonsPage().FindButton("Btn2")->Text), "Copy");
}

// Hidden with slot 2 active, nothing is built. The first show builds the pages with the DPI level
// reported meanwhile (Mode2) and the firmware version. A second show adds no views.
TEST_F(MainWindowPagesTest, hidden_pagesBuiltOnFirstShowWithWhatChangedMeanwhile) {
  settings.activeProfile = 2;
  Start({"Hide"});
  receiver->SendDpiLevel(1);
  Settle();
  EXPECT_EQ(form->Pages().MainSkin(), nullptr);
  EXPECT_TRUE(window.views.empty());

  instance.handler({kInstanceMessageShow, kInstanceTags});
  ASSERT_TRUE(window.visible);
  ASSERT_NE(form->Pages().MainSkin(), nullptr);
  EXPECT_EQ(window.bounds.Width(), Main().ComposedImage().Width());
  EXPECT_TRUE(Main().IsButtonChecked("Profile3"));
  EXPECT_EQ(MainText("BUTTON_CANCEL"), "CANCEL");
  EXPECT_EQ(MainText("Language"), "English");
  EXPECT_TRUE(Sens().IsButtonChecked("Mode2"));
  const TSkin* help = form->Pages().OpenPage(kPageHelp);
  EXPECT_NE(Utf16ToUtf8(help->FindButton("Firmware Version")->Text).find("1.05"),
            std::string::npos);
  // Built once: showing again keeps the same skins.
  const std::size_t views = window.views.size();
  ClickMain("BUTTON_CANCEL");
  form->ConfigClick();
  EXPECT_EQ(window.views.size(), views);
}

// Moved to a screen at 200 %, the open window is composed again from the @2x pictures at twice
// the pixels, on the page and profile it showed; a move that keeps the scale rebuilds nothing.
TEST_F(MainWindowPagesTest, scaleChange_composesTheWindowAgainOnItsPageAndProfile) {
  settings.activeProfile = 2;
  StartWired();
  form->ConfigClick();
  ClickMain("Sensitivity");
  ASSERT_EQ(form->Pages().CurrentPage(), kPageSensitivity);
  const int width = Main().ComposedImage().Width();
  const TSkin* before = &Main();
  form->WindowScaleChanged();
  EXPECT_EQ(&Main(), before) << "rebuilt at the same scale";

  window.scale = 2.0;
  form->WindowScaleChanged();
  EXPECT_EQ(Main().Scale(), 2.0);
  EXPECT_EQ(Main().ComposedImage().Width(), 2 * width);
  EXPECT_EQ(form->Pages().CurrentPage(), kPageSensitivity);
  EXPECT_TRUE(Main().IsButtonChecked("Profile3"));
  EXPECT_EQ(MainText("BUTTON_CANCEL"), "CANCEL");
}

// Reported level 1 is zero-based, so the radio named Mode2 is checked.
TEST_F(MainWindowPagesTest, dpiLevelReport_refreshesTheModeRadio) {
  StartWired();
  receiver->SendDpiLevel(1);
  Settle();
  EXPECT_EQ(profiles.Current().SelectedLevel(), 1);
  EXPECT_TRUE(Sens().IsButtonChecked("Mode2"));
  EXPECT_FALSE(Sens().IsButtonChecked("Mode1"));
}

// The dialog starts with slot 4's name and path, and OK stores both on slot 4 only. Cancel and
// Exit discard what was typed.
TEST_F(MainWindowPagesTest, edit_showsTheSlotsNameAndStoresTheConfirmedTexts) {
  StartWired();
  ClickMain("Profile4");
  RunDialogFrom("Edit", [this] {
    EXPECT_EQ(nameEdit.text, "Default4");
    EXPECT_EQ(pathEdit.text, "");
    nameEdit.SetText("Raid night");
    pathEdit.SetText("/home/me/game.exe");
    ClickDialog("OK");
  });
  EXPECT_EQ(profiles.Table()[3].Name(), u"Raid night");
  EXPECT_EQ(profiles.Table()[3].GamePath(), u"/home/me/game.exe");
  EXPECT_EQ(profiles.Table()[0].Name(), u"Default1");

  for (const char* control : {"Cancel", "Exit"}) {
    RunDialogFrom("Edit", [this, control] {
      nameEdit.SetText("Lost");
      ClickDialog(control);
    });
    EXPECT_EQ(profiles.Table()[3].Name(), u"Raid night") << control;
  }
}

// Create opens empty, and OK clears the name and the path. A 601-character path is cut to 520
// units; the units 520 × 2 = 1040 and 1041 bytes into the field stay zero as its terminator.
TEST_F(MainWindowPagesTest, create_startsEmptyConfirmingClearsAndLongPathsAreCut) {
  StartWired();
  profiles.Current().SetGamePath(u"/old/path");
  RunDialogFrom("Create", [this] {
    EXPECT_EQ(nameEdit.text, "");
    EXPECT_EQ(pathEdit.text, "");
    ClickDialog("OK");
  });
  EXPECT_EQ(profiles.Current().Name(), u"");
  EXPECT_EQ(profiles.Current().GamePath(), u"");

  const std::string longPath = "/" + std::string(600, 'g');
  editFiles.openResult = longPath;
  RunDialogFrom("Create", [this] {
    ClickDialog("browser1");
    ClickDialog("OK");
  });
  EXPECT_EQ(profiles.Current().GamePath(), Utf8ToUtf16(longPath.substr(0, 520)));
  // The field keeps its terminating zero unit.
  const ProfileRecord& record = profiles.Current();
  EXPECT_EQ(record.Bytes()[ProfileRecord::kGamePath + 1040], 0);
  EXPECT_EQ(record.Bytes()[ProfileRecord::kGamePath + 1041], 0);
}

// With no dialog skin the dialog never runs modally and the current profile keeps its name.
TEST_F(MainWindowPagesTest, noProfileDialogSkin_leavesTheProfile) {
  StartWired();
  std::filesystem::path empty = settingsDir / "no-skins";
  TFormEdit bare(FormEditPorts{editWindow, nameEdit, pathEdit, editFiles},
                 FormEditContext{.platform = SkinPlatform{&cursor, &text, &clock},
                                 .skinFolder = empty,
                                 .uiText = {},
                                 .mainWindowBounds = {},
                                 .mainWindowFont = {}});
  form->SetProfileDialog([&bare](const std::u16string& name, const std::u16string& path) {
    return RunProfileDialog(bare, name, path);
  });
  const ProfileRecord before = profiles.Current();
  ClickMain("Create");
  EXPECT_EQ(editWindow.modalRuns, 0);
  EXPECT_EQ(profiles.Current().Name(), before.Name());
}

}  // namespace
}  // namespace qv::test
