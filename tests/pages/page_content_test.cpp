// The Buttons and Sensitivity pages on the shipped skin: the left-click rule, the menu for each
// button, storing functions with and without their dialog, and the Sensitivity page's controls
// turned into profile bytes and back.

#include <gtest/gtest.h>

#include "base/utf16.h"
#include "pages/button_assignment.h"
#include "pages/main_page_content.h"
#include "pages/sensitivity_page.h"
#include "support/fake_app_ports.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

// Records the messages and profile downloads requested of the main window. Every other command
// does nothing, and each message is answered with 1.
class RecordingWindow final : public MainWindowCommands {
 public:
  void CloseMainWindow() override {}
  void MinimizeApplication() override {}
  void PopupLanguageMenu(TSkin&, const PixelRect&) override {}
  void DownloadProfile(bool) override { ++downloads; }
  void StopKeyboardCapture() override {}
  int ShowSkinMessageIds(int message, int, int) override {
    messages.push_back(message);
    return 1;
  }
  std::optional<std::pair<std::u16string, std::u16string>> RunProfileDialog(
      const std::u16string&, const std::u16string&) override {
    return std::nullopt;
  }
  void ReportFileFailure(const FileFailure&) override {}
  void ReportMissingSkin() override {}
  std::vector<int> messages;
  int downloads = 0;
};

// Records which button's menu opened, at which control rectangle, and which DPI entries were
// offered.
class RecordingMenu final : public ButtonMenuHost {
 public:
  void ShowDpiEntries(const DpiEntries& e) override { entries = e; }
  void OpenButtonMenu(int button, TSkin&, const PixelRect& control) override {
    opened.push_back(button);
    rect = control;
    if (choose) choose(button);
  }
  // Starts with every entry true, so a click that never calls ShowDpiEntries cannot match expected
  // entries that have any entry false.
  DpiEntries entries{true, true, true};
  std::vector<int> opened;
  PixelRect rect;
  std::function<void(int)> choose;  // the user's choice while the menu is open
};

class PageContentTest : public ::testing::Test {
 protected:
  // Click hooks for both pages must be in place before BuildPages takes them. The Sensitivity page
  // is opened before MainPageContent is told how to refresh it.
  PageContentTest() {
    settings.folders.data = QV_TEST_DATA_DIR;
    ResetProfiles(profiles.Table(), -1);
    PageHooks hooks;
    hooks.pageClick[kPageButtons] = [this](TSkin& s, TSkinButton& c) { buttons.Click(s, c); };
    hooks.pageClick[kPageSensitivity] = [this](TSkin& s, TSkinButton& c) {
      sensitivity.Click(s, c);
    };
    EXPECT_TRUE(pages.BuildPages(0, hooks));
    EXPECT_NE(pages.OpenPage(kPageSensitivity), nullptr);
    content.SetSensitivityRefresh([this] { sensitivity.RefreshAll(); },
                                  [this] { sensitivity.RefreshLevelDisplay(); });
    // Replaces the setup dialog. It logs the mode, the skin file and a copy of the work, lets
    // setupEdit change the work as a user would, and returns setupResult, so a test can confirm or
    // cancel.
    buttons.SetSetupWindow([this](int mode, std::string_view skin, ButtonAction& work) {
      setupCalls.push_back({mode, std::string(skin), work});
      if (setupEdit) setupEdit(work);
      return setupResult;
    });
  }

  // The record that every page and assignment in these tests reads and writes.
  ProfileRecord& Profile() { return profiles.Current(); }
  TSkin& ButtonsPage() { return *pages.PageSkin(kPageButtons); }
  TSkin& Sens() { return *pages.PageSkin(kPageSensitivity); }
  TSkinButton& SensControl(std::string_view name) { return *Sens().FindButton(name); }
  void ClickButtonControl(std::string_view name) {
    buttons.Click(ButtonsPage(), *ButtonsPage().FindButton(name));
  }
  std::string Label(std::string_view name) {
    return Utf16ToUtf8(ButtonsPage().FindButton(name)->Text);
  }
  // The user moves a slider or spin to `value`; the skin then reports the click.
  void Move(std::string_view name, int value) {
    TSkinButton& c = SensControl(name);
    c.Value = value;
    sensitivity.Click(Sens(), c);
  }
  void Toggle(std::string_view name) {
    TSkinButton& c = SensControl(name);
    // A control with a negative Group toggles like a check box. A grouped control is a radio
    // button, which a click can only set.
    Sens().SetButtonChecked(name, c.Group < 0 ? !c.Checked : true);
    sensitivity.Click(Sens(), c);
  }
  // Returns, in the order given, only the named controls that are checked, so a comparison shows
  // both extra and missing checks.
  std::vector<std::string> CheckedOf(std::initializer_list<std::string_view> names) {
    std::vector<std::string> checked;
    for (std::string_view n : names) {
      if (Sens().IsButtonChecked(n)) checked.emplace_back(n);
    }
    return checked;
  }

  struct SetupCall {
    int mode;
    std::string skin;
    ButtonAction work;
  };

  // Members are built in declaration order. profiles needs settings, pages needs cursor, text and
  // clock, and content, sensitivity and buttons need the objects above them, so moving a member up
  // would hand it an unbuilt one.
  Settings settings;
  ProfileStore profiles{settings};
  FakeFormWindow window;
  FakeCursor cursor;
  BoxTextRenderer text;
  VirtualClock clock;
  MainPages pages{SkinPlatform{&cursor, &text, &clock}, window,
                  std::filesystem::path(QV_TEST_DATA_DIR) / "skins"};
  // Labels come out as "text <id>", so a label check reads the TextId that was assigned.
  MainPageContent content{pages, profiles, [](int id) { return "text " + std::to_string(id); }};
  RecordingWindow commands;
  RecordingMenu menu;
  SensitivityPage sensitivity{pages, profiles};
  ButtonAssignment buttons{ButtonAssignmentContext{pages, content, profiles, commands, menu}};
  std::vector<SetupCall> setupCalls;
  std::function<void(ButtonAction&)> setupEdit;
  int setupResult = kSetupConfirmed;
};

// --- Buttons page ---

TEST_F(PageContentTest, buttonsClick_leftClickRuleAndDpiEntriesPerButton) {
  struct Case {
    int button;
    bool menu;  // false: message 97 instead
    DpiEntries entries;
  };
  // The default profile's only left click is Btn1.
  const Case cases[] = {
      {0, false, {}},
      {1, true, {}},
      {2, true, {}},
      {3, true, {}},
      {4, true, {}},
      {5, true, {.decrease = true}},
      {6, true, {.cycle = true}},
  };
  for (const Case& c : cases) {
    for (const char* prefix : {"Btn", "BtnExt"}) {
      const std::string name = prefix + std::to_string(c.button + 1);
      SCOPED_TRACE(name);
      // Both recorders are reset per control so one click's records cannot satisfy the next check.
      menu = RecordingMenu{};
      commands.messages.clear();
      ClickButtonControl(name);
      if (!c.menu) {
        EXPECT_EQ(commands.messages, std::vector<int>{kLeftClickNeededMessage});
        EXPECT_TRUE(menu.opened.empty());
        continue;
      }
      EXPECT_TRUE(commands.messages.empty());
      // The menu receives the button index, not the digit in the control name, and is anchored at
      // the clicked control's BaseRect.
      EXPECT_EQ(menu.opened, std::vector<int>{c.button});
      EXPECT_EQ(menu.entries, c.entries);
      EXPECT_EQ(menu.rect, ButtonsPage().FindButton(name)->BaseRect);
    }
  }
}

TEST_F(PageContentTest, buttonsClick_otherControlsOpenNothing) {
  // Only digits 1 to 7 after exactly Btn or BtnExt, in that case, name a button, so BtnExt7 is
  // button 6.
  for (std::string_view name : {"Btn8", "BtnExt0", "Btn", "btn2", "BtnExt12"}) {
    EXPECT_FALSE(ButtonOfControl(name).has_value()) << name;
  }
  EXPECT_EQ(ButtonOfControl("BtnExt7"), 6);
}

TEST_F(PageContentTest, buttonsClick_afterLeftClickMovesBtn1CanBeReassigned) {
  // Assigning the left-click template to button 1 while its menu is open leaves button 0 free. Its
  // menu then opens without the message.
  menu.choose = [this](int b) { buttons.Assign(b, *FindActionTemplate("MouseBtnLeft")); };
  ClickButtonControl("Btn2");
  menu.choose = nullptr;
  ClickButtonControl("Btn1");
  EXPECT_TRUE(commands.messages.empty());
  EXPECT_EQ(menu.opened, (std::vector<int>{1, 0}));
}

TEST_F(PageContentTest, assign_copyOnBtn4StoresTheTemplateKeepsTheDialogBytesAndLabels) {
  ButtonAction before = Profile().Button(3);
  // The repeat count marks the bytes before ButtonAction::kAction, which Assign must leave
  // untouched while it replaces the action block.
  before.SetRepeatCount(7);
  Profile().SetButton(3, before);
  menu.choose = [this](int b) { EXPECT_TRUE(buttons.Assign(b, *FindActionTemplate("Copy"))); };
  // BtnExt4 opens button 3's menu, and choose assigns Copy there. Copy needs no setup window, so
  // none is called and nothing is downloaded.
  ClickButtonControl("BtnExt4");

  const ButtonAction after = Profile().Button(3);
  EXPECT_EQ(after.Action().Kind(), kKindEditor);
  EXPECT_EQ(after.Action().TextId(), 36);
  EXPECT_EQ(after.Action().EventCount(), 4);
  EXPECT_EQ(after.Action(), FindActionTemplate("Copy")->block);
  EXPECT_TRUE(std::equal(after.Bytes().begin(), after.Bytes().begin() + ButtonAction::kAction,
                         before.Bytes().begin()));
  EXPECT_EQ(Label("Btn4"), "text 36");
  EXPECT_EQ(Label("BtnExt4"), "text 36");
  EXPECT_TRUE(setupCalls.empty());
  EXPECT_EQ(commands.downloads, 0);
}

TEST_F(PageContentTest, assign_hotKeyEditsAHeldHotKeyElseStartsFromTheTemplate) {
  // Button 2 already holds a hot key with one event and Ctrl set. Button 4 holds something else,
  // with a repeat count of 9.
  ButtonAction held = Profile().Button(2);
  ActionBlock hotKey = FindActionTemplate("HotKey")->block;
  hotKey.AppendEvent(0x03, true);
  held.SetAction(hotKey);
  held.SetHotKeyFlag(ButtonAction::kCtrl, true);
  Profile().SetButton(2, held);
  ButtonAction other = Profile().Button(4);
  other.SetRepeatCount(9);
  Profile().SetButton(4, other);

  // Any result other than kSetupConfirmed cancels. Assign returns false and both buttons stay as
  // they were.
  setupResult = 2;
  EXPECT_FALSE(buttons.Assign(2, *FindActionTemplate("HotKey")));
  EXPECT_FALSE(buttons.Assign(4, *FindActionTemplate("HotKey")));
  ASSERT_EQ(setupCalls.size(), 2u);
  EXPECT_EQ(setupCalls[0].mode, 0);
  EXPECT_EQ(setupCalls[0].skin, "skin_shortcut.ini");
  // A button that already has a hot key opens the dialog on its own action. Any other button keeps
  // its own bytes but takes the template's action block.
  EXPECT_EQ(setupCalls[0].work, held);
  ButtonAction expected = other;
  expected.SetAction(FindActionTemplate("HotKey")->block);
  EXPECT_EQ(setupCalls[1].work, expected);
  // Cancelled: nothing changed.
  EXPECT_EQ(Profile().Button(2), held);
  EXPECT_EQ(Profile().Button(4), other);

  setupResult = kSetupConfirmed;
  // setupEdit acts as the user, adding Shift and one key event. On confirm, exactly that edited
  // work is stored.
  setupEdit = [](ButtonAction& work) {
    work.SetHotKeyFlag(ButtonAction::kShift, true);
    ActionBlock block = work.Action();
    block.AppendEvent(0x16, true);
    work.SetAction(block);
  };
  EXPECT_TRUE(buttons.Assign(4, *FindActionTemplate("HotKey")));
  expected.SetHotKeyFlag(ButtonAction::kShift, true);
  ActionBlock block = expected.Action();
  block.AppendEvent(0x16, true);
  expected.SetAction(block);
  EXPECT_EQ(Profile().Button(4), expected);
}

TEST_F(PageContentTest, assign_dialogEntriesOpenTheirModes) {
  const struct {
    const char* entry;
    int mode;
    const char* skin;
  } cases[] = {{"HotKey", 0, "skin_shortcut.ini"},
               {"MouseBtnRepeat", 1, "skin_fire_click.ini"},
               {"KeyboardRepeat", 2, "skin_fire_button.ini"}};
  // Each dialog template opens its own mode and skin file. With the default confirmed result,
  // button 1 ends up with the template's TextId.
  for (const auto& c : cases) {
    setupCalls.clear();
    EXPECT_TRUE(buttons.Assign(1, *FindActionTemplate(c.entry)));
    ASSERT_EQ(setupCalls.size(), 1u) << c.entry;
    EXPECT_EQ(setupCalls[0].mode, c.mode) << c.entry;
    EXPECT_EQ(setupCalls[0].skin, c.skin) << c.entry;
    EXPECT_EQ(Profile().Action(1).TextId(), FindActionTemplate(c.entry)->block.TextId());
  }
  // Without a setup window a dialog function cannot be set.
  buttons.SetSetupWindow({});
  const ButtonAction before = Profile().Button(5);
  EXPECT_FALSE(buttons.Assign(5, *FindActionTemplate("HotKey")));
  EXPECT_EQ(Profile().Button(5), before);
}

// --- Sensitivity page ---

TEST(SensitivityMapping, pointerSpeedAndDoubleClickBothWays) {
  // Pointer speed stores 10 + 2 × control, so -4 stores 2, and the result is clamped to 1 through
  // 20. Reading back, 9 and 11 both show 0, and 99 shows 5. Double click stores 200 + 70 × control
  // for controls 0 to 10, so 5 gives 550. Reading back rounds (stored − 200) / 70 down and clamps
  // it, so 269 shows 0, 270 shows 1 and 899 shows 9.
  const struct {
    int control;
    std::int32_t stored;
  } speedTo[] = {{-6, 1}, {-5, 1}, {-4, 2}, {0, 10}, {4, 18}, {5, 20}, {6, 20}},
    speedFrom[] = {{-5, 0}, {-5, 1}, {-4, 2}, {0, 11}, {0, 9}, {-3, 3}, {4, 19}, {5, 20}, {5, 99}},
    clickTo[] = {{-1, 200}, {0, 200}, {5, 550}, {9, 830}, {10, 900}, {11, 900}},
    clickFrom[] = {{0, 0}, {0, 200}, {0, 269}, {1, 270}, {5, 550}, {9, 899}, {10, 900}, {10, 5000}};
  for (const auto& c : speedTo)
    EXPECT_EQ(PointerSpeedFromControl(c.control), c.stored) << c.control;
  for (const auto& c : speedFrom) EXPECT_EQ(PointerSpeedControl(c.stored), c.control) << c.stored;
  for (const auto& c : clickTo) {
    EXPECT_EQ(DoubleClickTimeFromControl(c.control), c.stored) << c.control;
  }
  for (const auto& c : clickFrom) {
    EXPECT_EQ(DoubleClickTimeControl(c.stored), c.control) << c.stored;
  }
}

TEST_F(PageContentTest, sensitivity_modeAndRatesStoreTheirBytes) {
  Toggle("Mode5");
  EXPECT_EQ(Profile().SelectedLevel(), 4);
  EXPECT_EQ(CheckedOf({"Mode1", "Mode2", "Mode3", "Mode4", "Mode5", "Mode6"}),
            std::vector<std::string>{"Mode2"});
  const struct {
    const char* control;
    std::uint8_t rate;
  } rates[] = {{"125Hz", 1}, {"250Hz", 2}, {"500Hz", 4}, {"1000Hz", 8}};
  // Each rate radio stores a byte that doubles with the rate, and none of these clicks downloads
  // the profile.
  for (const auto& r : rates) {
    Toggle(r.control);
    EXPECT_EQ(Profile().PollingRate(), r.rate) << r.control;
  }
  EXPECT_EQ(commands.downloads, 0);
}

TEST_F(PageContentTest, sensitivity_dpiControlsStoreTheirLevel) {
  // Control names count from 1 and levels from 0, so DPI3 writes level 2.
  Move("DPI3", 2);
  EXPECT_EQ(Profile().Level(2).dpiStep, 2);
  const std::uint8_t enabled = Profile().Level(5).enabled;
  content.RefreshAll();  // the box shows the stored byte, so a click flips it
  Toggle("DPICheck6");
  // The click flips the level's enabled byte, and the check box then shows the new byte.
  EXPECT_EQ(Profile().Level(5).enabled, enabled ? 0 : 1);
  EXPECT_EQ(SensControl("DPICheck6").Checked, enabled == 0);
}

TEST_F(PageContentTest, sensitivity_slidersAndSpinsFollowEachOtherAndStore) {
  const struct {
    const char* moved;
    const char* follower;
    int value;
    std::function<std::int32_t(const ProfileRecord&)> stored;
    std::int32_t expected;
  } cases[] = {
      {"Slider Pointer Speed", "Spin Pointer Speed", 5, &ProfileRecord::PointerSpeed, 20},
      {"Spin Pointer Speed", "Slider Pointer Speed", -4, &ProfileRecord::PointerSpeed, 2},
      {"Slider Double Click Speed", "Spin Double Click Speed", 9, &ProfileRecord::DoubleClickTime,
       830},
      {"Spin Double Click Speed", "Slider Double Click Speed", 0, &ProfileRecord::DoubleClickTime,
       200},
      {"Scroll speed", "Spin scroll speed", 7, &ProfileRecord::WheelLines, 7},
      {"Spin scroll speed", "Scroll speed", 1, &ProfileRecord::WheelLines, 1},
  };
  for (const auto& c : cases) {
    Move(c.moved, c.value);
    EXPECT_EQ(c.stored(Profile()), c.expected) << c.moved;
    EXPECT_EQ(SensControl(c.follower).Value, c.value) << c.moved;
  }
  EXPECT_EQ(commands.downloads, 0);
}

TEST_F(PageContentTest, sensitivity_precisionAndOnePageStoreTheirChecks) {
  // Precision starts at 0, so the single click must store exactly 1.
  Profile().SetEnhancePrecision(0);
  Toggle("Enhance pointer precision");
  EXPECT_EQ(Profile().EnhancePrecision(), 1);
  Toggle("Radio one page");
  EXPECT_EQ(Profile().WheelOnePage(), Sens().IsButtonChecked("Radio one page") ? 1 : 0);
  const std::uint8_t onePage = Profile().WheelOnePage();
  // Clicking the other radio without changing any check leaves the one-page byte alone, and the
  // two radios still show opposite states.
  sensitivity.Click(Sens(), SensControl("Radio scrollspeed_ON_OFF"));
  EXPECT_EQ(Profile().WheelOnePage(), onePage);
  EXPECT_NE(Sens().IsButtonChecked("Radio one page"),
            Sens().IsButtonChecked("Radio scrollspeed_ON_OFF"));
}

TEST_F(PageContentTest, refreshAll_showsEveryValueOfTheProfile) {
  ProfileRecord& p = Profile();
  p.SetLevelStep(0, 2);
  // Step 4 appears in DPI2 as 4 mod 3 = 1.
  p.SetLevelStep(1, 4);  // shown modulo 3
  DpiLevel level = p.Level(3);
  level.enabled = 0;
  p.SetLevel(3, level);
  // Stored rate 3 matches none of the radio bytes 1, 2, 4 and 8, yet the 500Hz radio shows
  // checked.
  p.SetPollingRate(3);
  p.SetSelectedLevel(5);
  p.SetEnhancePrecision(1);
  // Speed 3 shows as -3 and double click 899 shows as 9, following the conversions tested above.
  p.SetPointerSpeed(3);
  p.SetDoubleClickTime(899);
  p.SetWheelLines(6);
  p.SetWheelOnePage(1);
  content.RefreshAll();

  EXPECT_EQ(SensControl("DPI1").Value, 2);
  EXPECT_EQ(SensControl("DPI2").Value, 1);
  EXPECT_FALSE(SensControl("DPICheck4").Checked);
  EXPECT_EQ(SensControl("DPICheck1").Checked, p.Level(0).enabled != 0);
  EXPECT_EQ(CheckedOf({"125Hz", "250Hz", "500Hz", "1000Hz"}), std::vector<std::string>{"500Hz"});
  EXPECT_EQ(CheckedOf({"Mode1", "Mode2", "Mode3", "Mode4", "Mode5", "Mode6"}),
            std::vector<std::string>{"Mode3"});
  EXPECT_TRUE(SensControl("Enhance pointer precision").Checked);
  EXPECT_EQ(SensControl("Spin Pointer Speed").Value, -3);
  EXPECT_EQ(SensControl("Slider Pointer Speed").Value, -3);
  EXPECT_EQ(SensControl("Spin Double Click Speed").Value, 9);
  EXPECT_EQ(SensControl("Slider Double Click Speed").Value, 9);
  EXPECT_EQ(SensControl("Spin scroll speed").Value, 6);
  EXPECT_EQ(SensControl("Scroll speed").Value, 6);
  EXPECT_EQ(CheckedOf({"Radio one page", "Radio scrollspeed_ON_OFF"}),
            std::vector<std::string>{"Radio one page"});
  // The shown values stay what the profile holds until the user changes a control.
  EXPECT_EQ(p.DoubleClickTime(), 899);
  EXPECT_EQ(p.PollingRate(), 3);

  // Clearing the byte and refreshing moves the check to the other radio.
  p.SetWheelOnePage(0);
  content.RefreshAll();
  EXPECT_EQ(CheckedOf({"Radio one page", "Radio scrollspeed_ON_OFF"}),
            std::vector<std::string>{"Radio scrollspeed_ON_OFF"});
}

}  // namespace
}  // namespace qv::test
