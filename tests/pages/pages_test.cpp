// The page builder and the click dispatcher on a small skin built in the test.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/utf16.h"
#include "pages/dispatcher.h"
#include "pages/main_page_content.h"
#include "pages/main_pages.h"
#include "profiles/action_templates.h"
#include "skin/skin_fakes.h"
#include "support/fake_app_ports.h"
#include "support/system_reason.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

// Fill colour of every skin picture WriteSkin writes, so a frame pixel equal to it shows that the
// frame kept its picture at that point.
constexpr Colour kPicture = 0x303030;

// A skin file of 400 x 300 whose controls are 20 x 10 boxes in a row per line of names.
void WriteSkin(const SkinFolder& folder, const std::string& file,
               const std::vector<std::string>& names, const std::string& picture) {
  // Every skin gets a solid 400 x 300 picture under the given name, and several skins may share no
  // file because each test skin uses its own picture name.
  folder.WriteBmp(picture, BmpImage::Filled(400, 300, kPicture));
  // The ini names the picture as the Normal state of the SCREEN and lists the controls under
  // BUTTONPOS.
  std::string ini = "[SCREEN]\nNormal=" + picture + "\n[BUTTONPOS]\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Boxes are 20 wide at a 30 pixel step, ten to a row, so index 12 lands at x = 2 * 30 = 60.
    const int x = static_cast<int>(i % 10) * 30;
    // Rows are 20 apart and boxes 10 tall; index 12 is in row 12 / 10 = 1, so y = 20.
    const int y = static_cast<int>(i / 10) * 20;
    // Entries are numbered from 1 as "n=name,x,y,20,10"; for example, the third name "Profile2"
    // becomes "3=Profile2,60,0,20,10".
    ini += std::to_string(i + 1) + "=" + names[i] + "," + std::to_string(x) + "," +
           std::to_string(y) + ",20,10\n";
  }
  // Tests call WriteSkin again with the same file name to change a skin between builds.
  folder.Write(file, ini);
}

// With WriteSkin's layout, "Page position" takes the box at (0,0) and "Profile1" the box at
// (30,0); "Help", the eleventh name, starts the second row at (0,20).
const std::vector<std::string> kMainControls = {
    "Page position", "Profile1",      "Profile2",    "Profile3",      "Profile4", "Profile5",
    "Buttons",       "Sensitivity",   "Macro",       "Mode Settings", "Help",     "BUTTON_OK",
    "BUTTON_APPLY",  "BUTTON_CANCEL", "BUTTON_EXIT", "BUTTON_MIN",    "Reset",    "Load",
    "Save",          "Language",      "WWW",         "Create",        "Edit"};

// Records every window command as a string in calls, so tests compare the order of calls. answer
// and dialogResult decide what the dispatcher gets back.
class RecordingCommands final : public MainWindowCommands {
 public:
  void CloseMainWindow() override { calls.push_back("close"); }
  void MinimizeApplication() override { calls.push_back("minimize"); }
  void PopupLanguageMenu(TSkin&, const PixelRect& control) override {
    calls.push_back("language");
    languageRect = control;
  }
  void DownloadProfile(bool makeActive) override {
    // OK, Apply and a confirmed Reset all show up as "apply" in the tests.
    calls.push_back(makeActive ? "apply" : "download");
  }
  // Records nothing, so it never appears in calls.
  void StopKeyboardCapture() override {}
  int ShowSkinMessageIds(int message, int secondLine, int title) override {
    // The three ids are joined as "ask m,s,t"; the reset test expects "ask 98,99,-1".
    calls.push_back("ask " + std::to_string(message) + "," + std::to_string(secondLine) + "," +
                    std::to_string(title));
    // With the default 2 the reset test sees no change, and with 1 the slot is restored.
    return answer;
  }
  std::optional<std::pair<std::u16string, std::u16string>> RunProfileDialog(
      const std::u16string& name, const std::u16string& path) override {
    // Keeps the last inputs for checks. The default empty dialogResult leaves the profile as it
    // was.
    dialogGot = {name, path};
    return dialogResult;
  }
  void ReportFileFailure(const FileFailure& failure) override {
    calls.push_back("failed " + failure.file.string() + ": " + failure.reason);
  }
  void ReportMissingSkin() override { calls.push_back("no skin"); }

  std::vector<std::string> calls;
  PixelRect languageRect;
  int answer = 2;
  std::pair<std::u16string, std::u16string> dialogGot;
  std::optional<std::pair<std::u16string, std::u16string>> dialogResult;
};

// Members are built in declaration order. settings must come before profiles, cursor, text and
// clock before pages, and pages, content, the addresses and the options before dispatcher, which
// takes them all in its context.
class PagesTest : public ::testing::Test {
 protected:
  PagesTest() {
    settings.folders.settings = folder.Path() / "settings";
    settings.folders.data = folder.Path() / "data";
    std::filesystem::create_directories(settings.folders.settings);
    // Only the frame, the Buttons page of variant 0, and the Sensitivity and Help pages get skins.
    // Mode Settings and Macro have none, so their tabs end up disabled.
    WriteSkin(folder, "skin_config.ini", kMainControls, "main.bmp");
    // Variant 0's Buttons page; the variant test shows that variant 1 reads
    // skin_l_main_control.ini instead.
    WriteSkin(folder, "skin_main_control.ini", {"Btn1", "BtnExt1", "Btn2", "BtnExt2"}, "b.bmp");
    WriteSkin(folder, "skin_sensitivity.ini", {"Mode1", "DPI1"}, "s.bmp");
    WriteSkin(folder, "skin_help_control.ini", {"Online", "WWW", "Firmware Version"}, "h.bmp");
    (void)profiles.Load(kAllSlots);
  }

  // Sends frame clicks and Help page clicks to the dispatcher. The menu hooks append to wired and
  // report success, and pageBuilt appends each page built after the frame. These vectors
  // accumulate over repeated builds. Returns whatever BuildPages returns.
  bool Build(int deviceType = 0) {
    PageHooks hooks;
    hooks.mainClick = [this](TSkin& s, TSkinButton& c) { dispatcher.MainWindowClick(s, c); };
    hooks.pageClick[kPageHelp] = [this](TSkin& s, TSkinButton& c) {
      dispatcher.HelpPageClick(s, c);
    };
    hooks.wireButtonMenu = [this] {
      wired.push_back("buttons");
      return true;
    };
    hooks.wireLanguageMenu = [this] {
      wired.push_back("language");
      return true;
    };
    hooks.pageBuilt = [this](int index) { builtLater.push_back(index); };
    return pages.BuildPages(deviceType, hooks);
  }

  void ClickMain(std::string_view name) {
    // Needs a built frame that has a control of that name.
    dispatcher.MainWindowClick(*pages.MainSkin(), Control(name));
  }
  // Dereferences the FindButton result unchecked, so the name must exist in the current frame
  // skin.
  TSkinButton& Control(std::string_view name) { return *pages.MainSkin()->FindButton(name); }

  SkinFolder folder;
  Settings settings;
  ProfileStore profiles{settings};
  FakeFormWindow window;
  FakeCursor cursor;
  BoxTextRenderer text;
  VirtualClock clock;
  MainPages pages{SkinPlatform{&cursor, &text, &clock}, window, folder.Path()};
  MainPageContent content{pages, profiles, [](int id) { return "text " + std::to_string(id); }};
  RecordingCommands commands;
  FakeFileDialogs dialogs;
  FakeShell shell;
  std::string web = "https://example.com/";
  std::string support = "mailto:help@example.com";
  FileDialogOptions openOptions{".pro", "", "", ""};
  FileDialogOptions saveOptions{".pro", "", "/x", ""};
  MainDispatcher dispatcher{DispatcherContext{pages, content, commands, dialogs, shell, profiles,
                                              web, support, openOptions, saveOptions}};
  std::vector<std::string> wired;
  std::vector<int> builtLater;
};

// The cases show that profile names map to 0-based slots ("Profile5" gives 4) and that matching is
// case-sensitive ("profile1" gives none). "Profile6" and the Help page's "Online" resolve to
// nothing. "Battery" resolves to the explicit Nothing action rather than to no result.
TEST(Dispatcher, resolveMainAction_tablesInOrderFirstMatchWins) {
  struct Case {
    std::string_view name;
    std::optional<MainAction> action;
    int argument;
  };
  const Case cases[] = {
      {"Profile1", MainAction::SelectProfile, 0},
      {"Profile5", MainAction::SelectProfile, 4},
      {"Help", MainAction::ShowPage, kPageHelp},
      {"Mode Settings", MainAction::ShowPage, kPageModeSettings},
      {"BUTTON_CANCEL", MainAction::Close, 0},
      {"BUTTON_EXIT", MainAction::Close, 0},
      {"BUTTON_OK", MainAction::Ok, 0},
      {"Battery", MainAction::Nothing, 0},
      {"Load", MainAction::Load, 0},
      {"Edit", MainAction::Edit, 0},
      {"Profile6", std::nullopt, 0},
      {"profile1", std::nullopt, 0},
      {"Online", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto resolved = ResolveMainAction(c.name);
    ASSERT_EQ(resolved.has_value(), c.action.has_value()) << c.name;
    if (!resolved) continue;
    EXPECT_EQ(resolved->action, *c.action) << c.name;
    EXPECT_EQ(resolved->argument, c.argument) << c.name;
  }
}

TEST_F(PagesTest, buildPages_placesPagesAtPagePositionAndDisablesMissingTabs) {
  ASSERT_TRUE(Build());
  // The first page comes with the frame; the others are decoded when first opened, once.
  EXPECT_NE(pages.PageSkin(kPageButtons), nullptr);
  // Only the first page, Buttons, exists right after the build.
  EXPECT_EQ(pages.PageSkin(kPageSensitivity), nullptr);
  EXPECT_EQ(pages.PageSkin(kPageHelp), nullptr);
  // kPageHelp is opened twice. The second open must reuse the built page, so builtLater lists each
  // later page once.
  for (int page : {kPageButtons, kPageSensitivity, kPageHelp, kPageHelp}) {
    ASSERT_NE(pages.OpenPage(page), nullptr) << page;
    // Each page sits at (0,0), the box of the frame's "Page position" control.
    EXPECT_EQ(pages.PageSkin(page)->SkinImage().Position(), (PixelPoint{0, 0})) << page;
  }
  EXPECT_EQ(builtLater, (std::vector<int>{kPageSensitivity, kPageHelp}));
  // Macro has no skin file, so it cannot be opened and its tab is disabled.
  EXPECT_EQ(pages.OpenPage(kPageMacro), nullptr);
  EXPECT_FALSE(Control("Macro").Enabled);
  EXPECT_FALSE(Control("Mode Settings").Enabled);
  EXPECT_TRUE(Control("Help").Enabled);
  EXPECT_FALSE(Control("Page position").Visible);
  // The pages cover the frame's page position: the frame keeps no pictures of it.
  EXPECT_EQ(pages.MainSkin()->States().normal->Pixel(5, 5), std::nullopt);
  // (5,5) lies in the "Page position" box, which has no picture; (35,5) lies in the "Profile1" box
  // at x 30 to 49, which keeps it.
  EXPECT_EQ(pages.MainSkin()->States().normal->Pixel(35, 5), kPicture);
  // Profile tabs are check controls in group 0 and page tabs are in group 1, so checking one tab
  // clears only the others of its group.
  EXPECT_EQ(Control("Profile2").Kind, bkCheck);
  EXPECT_EQ(Control("Profile2").Group, 0);
  EXPECT_EQ(Control("Sensitivity").Group, 1);
  // The Sensitivity page gives "DPI1" the slider kind.
  EXPECT_EQ(pages.OpenPage(kPageSensitivity)->FindButton("DPI1")->Kind, bkSlider);
  EXPECT_EQ(pages.CurrentPage(), 0);
  // Each menu hook runs once per build, with the button menu first.
  EXPECT_EQ(wired, (std::vector<std::string>{"buttons", "language"}));
}

TEST_F(PagesTest, buildPages_deviceVariantPicksTheButtonsSkin) {
  // Only the first variant's Buttons page exists: variant 1 cannot build its pages.
  EXPECT_TRUE(Build(0));
  // Variant 1 needs skin_l_main_control.ini, which the fixture does not write, so the build fails.
  EXPECT_FALSE(Build(1));
  WriteSkin(folder, "skin_l_main_control.ini", {"Btn1"}, "l.bmp");
  EXPECT_TRUE(Build(1));
  // The variant 1 skin lists only "Btn1", so the page has no "BtnExt1".
  EXPECT_EQ(pages.PageSkin(kPageButtons)->FindButton("BtnExt1"), nullptr);
}

TEST_F(PagesTest, buildPages_edgesOfTheSkin) {
  // A frame without "Page position" still builds, but no Buttons page is placed.
  WriteSkin(folder, "skin_config.ini", {"Profile1", "BUTTON_OK"}, "main.bmp");
  ASSERT_TRUE(Build());
  EXPECT_EQ(pages.PageSkin(kPageButtons), nullptr);
  std::filesystem::remove(folder.Path() / "skin_config.ini");
  // Without the frame file the build fails and the earlier frame is gone as well.
  EXPECT_FALSE(Build());
  EXPECT_EQ(pages.MainSkin(), nullptr);
}

TEST_F(PagesTest, readAhead_servesTheNextBuildOnlyAndOnlyItsOwnFiles) {
  // The data read ahead must match the files that Build(0) would read, so the first build is
  // unchanged.
  pages.ReadAhead(0);
  ASSERT_TRUE(Build());
  EXPECT_NE(pages.OpenPage(kPageHelp)->FindButton("Online"), nullptr);
  EXPECT_FALSE(Control("Page position").Visible);
  // Later builds read the files as they are then.
  WriteSkin(folder, "skin_config.ini", {"Profile1", "BUTTON_OK"}, "main.bmp");
  // The rewritten frame is read at this build, not the copy read ahead earlier.
  ASSERT_TRUE(Build());
  EXPECT_EQ(pages.PageSkin(kPageButtons), nullptr);
  // Read ahead for the other variant: this variant's Buttons page is read when built.
  WriteSkin(folder, "skin_config.ini", kMainControls, "main.bmp");
  // The read-ahead is for variant 1, so Build(0) must still read variant 0's Buttons page, which
  // has "BtnExt1".
  pages.ReadAhead(1);
  ASSERT_TRUE(Build(0));
  EXPECT_NE(pages.PageSkin(kPageButtons)->FindButton("BtnExt1"), nullptr);
}

TEST_F(PagesTest, selectProfileAndShowPage_followTheClickedControls) {
  ASSERT_TRUE(Build());
  ClickMain("Sensitivity");
  EXPECT_EQ(pages.CurrentPage(), kPageSensitivity);
  EXPECT_TRUE(pages.MainSkin()->IsButtonChecked("Sensitivity"));
  // Macro is disabled, so clicking it leaves the page and its check as they were.
  ClickMain("Macro");
  EXPECT_EQ(pages.CurrentPage(), kPageSensitivity);
  EXPECT_FALSE(pages.MainSkin()->IsButtonChecked("Macro"));
  // Selects slot 3 and moves the check within group 0 only; the page tab stays checked.
  ClickMain("Profile4");
  EXPECT_EQ(profiles.CurrentProfile(), 3);
  EXPECT_TRUE(pages.MainSkin()->IsButtonChecked("Profile4"));
  EXPECT_FALSE(pages.MainSkin()->IsButtonChecked("Profile1"));
  EXPECT_EQ(pages.CurrentPage(), kPageSensitivity);
  // Selecting a page or a profile sends no window command.
  EXPECT_TRUE(commands.calls.empty());
}

TEST_F(PagesTest, showPage_damagedSinceStart_isSaidAndTheViewStays) {
  ASSERT_TRUE(Build());
  // The Sensitivity picture is broken after the build. The page is decoded only when first opened,
  // so the failure shows up at the click.
  std::ofstream(folder.Path() / "s.bmp", std::ios::binary | std::ios::trunc) << "BM broken";
  ClickMain("Sensitivity");
  EXPECT_EQ(pages.CurrentPage(), kPageButtons);
  EXPECT_FALSE(pages.MainSkin()->IsButtonChecked("Sensitivity"));
  // The failure reaches the window once as "no skin", and the view stays on the Buttons page.
  EXPECT_EQ(commands.calls, std::vector<std::string>{"no skin"});
}

TEST_F(PagesTest, commands_reachTheWindowInOrder) {
  ASSERT_TRUE(Build());
  // OK records apply then close, Apply records apply alone, Exit records close alone, and Help
  // records nothing because it only switches pages.
  for (std::string_view name :
       {"BUTTON_MIN", "BUTTON_OK", "BUTTON_APPLY", "BUTTON_EXIT", "Language", "Help"}) {
    ClickMain(name);
  }
  EXPECT_EQ(commands.calls,
            (std::vector<std::string>{"minimize", "apply", "close", "apply", "close", "language"}));
  // The language popup is placed by the "Language" control's BaseRect.
  EXPECT_EQ(commands.languageRect, Control("Language").BaseRect);
  EXPECT_TRUE(shell.opened.empty());
}

TEST_F(PagesTest, addresses_openOnlyWhenSet) {
  ASSERT_TRUE(Build());
  TSkin& help = *pages.OpenPage(kPageHelp);
  // On the Help page, "Online" opens the support address, "WWW" opens the web address and
  // "Firmware Version" opens nothing.
  dispatcher.HelpPageClick(help, *help.FindButton("Online"));
  dispatcher.HelpPageClick(help, *help.FindButton("WWW"));
  dispatcher.HelpPageClick(help, *help.FindButton("Firmware Version"));
  ClickMain("WWW");
  EXPECT_EQ(shell.opened, (std::vector<std::string>{support, web, web}));
  // The addresses are cleared after the dispatcher was built. The count staying at 3 shows that
  // empty addresses open nothing.
  web.clear();
  support.clear();
  ClickMain("WWW");
  dispatcher.HelpPageClick(help, *help.FindButton("Online"));
  EXPECT_EQ(shell.opened.size(), 3u);
}

TEST_F(PagesTest, reset_declinedChangesNothingConfirmedRestoresTheSlotAndApplies) {
  ASSERT_TRUE(Build());
  // Makes slot 1 current, so Reset works on slot 1.
  ClickMain("Profile2");
  const ActionBlock copy = FindActionTemplate("Copy")->block;
  profiles.Table()[1].SetAction(0, copy);
  // Slot 2 also gets Copy, to show that Reset leaves other slots alone.
  profiles.Table()[2].SetAction(0, copy);
  ClickMain("Reset");
  EXPECT_EQ(commands.calls, std::vector<std::string>{"ask 98,99,-1"});
  // With answer 2 the question is asked and slot 1 keeps Copy's text id 36.
  EXPECT_EQ(profiles.Table()[1].Action(0).TextId(), 36);

  commands.answer = 1;
  ClickMain("Reset");
  EXPECT_EQ(commands.calls.back(), "apply");
  // Confirmed, slot 1's first action goes back to text id 13 and slot 2 keeps 36.
  EXPECT_EQ(profiles.Table()[1].Action(0).TextId(), 13);
  EXPECT_EQ(profiles.Table()[2].Action(0).TextId(), 36);
  // The Buttons page is refreshed through content's text function, which turns id 13 into "text
  // 13".
  EXPECT_EQ(Utf16ToUtf8(pages.PageSkin(kPageButtons)->FindButton("BtnExt1")->Text), "text 13");
}

TEST_F(PagesTest, load_invalidFileChangesNothingValidOneReplacesTheCurrentSlot) {
  ASSERT_TRUE(Build());
  const std::filesystem::path bad = folder.Path() / "bad.pro";
  // A file of repeated 0x01 bytes that the profile reader does not accept.
  std::ofstream(bad, std::ios::binary) << std::string(1811, '\x01');
  const ProfileTable before = profiles.Table();
  dialogs.openResult = bad.string();
  ClickMain("Load");
  // A rejected file leaves the whole table unchanged.
  EXPECT_EQ(profiles.Table(), before);
  // The open dialog gets its default extension from openOptions.
  EXPECT_EQ(dialogs.opened.at(0).defaultExtension, ".pro");

  ProfileRecord record = DefaultProfile(0);
  record.SetAction(1, FindActionTemplate("Paste")->block);
  const std::filesystem::path good = folder.Path() / "good.pro";
  ASSERT_TRUE(WriteProfileFile(good, record));
  dialogs.openResult = good.string();
  ClickMain("Load");
  // Slot 0 is current since no profile was clicked, so the loaded record replaces it. Paste's
  // action shows text id 40 on "Btn2".
  EXPECT_EQ(profiles.Table()[0].Action(1).TextId(), 40);
  EXPECT_EQ(Utf16ToUtf8(pages.PageSkin(kPageButtons)->FindButton("Btn2")->Text), "text 40");
}

TEST_F(PagesTest, save_exportsTheCurrentSlotToTheChosenFile) {
  ASSERT_TRUE(Build());
  ClickMain("Profile5");
  profiles.Table()[4].SetAction(0, FindActionTemplate("Cut")->block);
  // saveResult is still empty here and the save counts as cancelled, so no file is written and no
  // failure is reported.
  ClickMain("Save");  // cancelled
  const std::filesystem::path out = folder.Path() / "out.pro";
  dialogs.saveResult = out.string();
  ClickMain("Save");
  // saved[1] is the second save dialog, which got "/x" from saveOptions.
  EXPECT_EQ(dialogs.saved.at(1).initialFolder, "/x");
  const ProfileFileRead read = ReadProfileFile(out);
  ASSERT_EQ(read.status, ProfileFileStatus::Valid);
  EXPECT_EQ(read.record->Action(0).TextId(), 37);
  EXPECT_TRUE(commands.calls.empty());

  const std::filesystem::path nowhere = folder.Path() / "missing" / "out.pro";
  dialogs.saveResult = nowhere.string();
  // The folder does not exist, so the write fails and is reported with the file and the system
  // reason; slot 4 stays as it was.
  ClickMain("Save");
  EXPECT_EQ(commands.calls,
            std::vector<std::string>{"failed " + nowhere.string() + ": " +
                                     test::SystemReason(test::SystemFailure::FolderMissing)});
  EXPECT_EQ(profiles.Table()[4].Action(0).TextId(), 37);
}

TEST_F(PagesTest, createAndEdit_replaceNameAndPathOfTheCurrentSlotOnConfirmation) {
  ASSERT_TRUE(Build());
  profiles.Table()[0].SetName(u"Old");
  // Edit passes the current name, and the empty dialogResult leaves the name unchanged.
  ClickMain("Edit");
  EXPECT_EQ(commands.dialogGot.first, u"Old");
  EXPECT_EQ(profiles.Table()[0].Name(), u"Old");
  commands.dialogResult = std::make_pair(std::u16string(u"New name"), std::u16string(u"/g"));
  // Create passes an empty name; the confirmed result replaces both the name and the game path of
  // slot 0.
  ClickMain("Create");
  EXPECT_EQ(commands.dialogGot.first, u"");
  EXPECT_EQ(profiles.Table()[0].Name(), u"New name");
  EXPECT_EQ(profiles.Table()[0].GamePath(), u"/g");
}

}  // namespace
}  // namespace qv::test
