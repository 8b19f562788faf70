// The main window for the keyboard and for assistive technology, over the simulated receiver
// with the shipped skin and language tables: the accessible objects of every page in three
// languages, their events, their actions and values, and the keyboard alone.

#include <gtest/gtest.h>

#include <set>

#include "base/utf16.h"
#include "pages/main_pages.h"
#include "platform/sim/sim_hid_controller.h"
#include "shell/accessible_names.h"
#include "shell/main_window.h"
#include "support/fake_app_ports.h"
#include "support/temp_folder.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

constexpr Colour kMarkColour = 0xD6D836;
constexpr int kEnglish = 0;
constexpr int kSpanish = 7;
constexpr int kFrench = 8;

class MainWindowAccessTest : public ::testing::Test {
 protected:
  MainWindowAccessTest() {
    settings.folders.data = QV_TEST_DATA_DIR;
    settings.folders.settings = folder.Path();
    EXPECT_TRUE(LoadSettings(settings).Ok());
    language.SetTables(LanguageTables::Load(settings.folders.LangFolder()));
    SimReceiverOptions options;
    options.vendorId = static_cast<std::uint16_t>(settings.receiverVid);
    options.productId = static_cast<std::uint16_t>(settings.receiverPid);
    options.guard = kCheckByteGuard;
    receiver = &hid.AddReceiver(options);
    const MainWindowPorts ports{clock, window, tray,   trayMenu, languageMenu, buttonMenu, dialogs,
                                fonts, shell,  cursor, text,     messageBox,   instance,   hid};
    form = std::make_unique<TForm1>(ports, settings, profiles, language, MainWindowOptions{});
    clock.Advance(20000);
  }

  SkinAccess& Tree() { return form->Access(); }
  const AccessibleNode& Node(std::string_view control) {
    const int i = Tree().IndexOf(control);
    EXPECT_GE(i, 0) << control;
    static const AccessibleNode none{};
    return i >= 0 ? *Tree().Child(i) : none;
  }
  void ChooseLanguage(int index) {
    const MenuNode* entry = form->LanguageMenu().Find(FindLanguage(index)->tableName);
    ASSERT_NE(entry, nullptr);
    languageMenu.Choose(entry->id);
  }
  void ShowPage(int page) { form->Dispatcher().ShowPage(page); }
  bool Key(NavigationKey key) { return window.PressKey(key); }
  // Tabs until `control` has the focus; false when a round of the window never reaches it.
  bool TabTo(std::string_view control) {
    for (int i = 0; i <= Tree().ChildCount(); ++i) {
      if (Tree().FocusedName() == control) return true;
      Key(NavigationKey::Next);
    }
    return Tree().FocusedName() == control;
  }
  std::string Text(int id) {
    return std::string(language.Tables().Text(language.CurrentTable(), id));
  }

  TempFolder folder{"qv-access"};
  Settings settings;
  UiLanguage language;
  ProfileStore profiles{settings};
  VirtualClock clock;
  SimHidController hid{clock};
  SimReceiver* receiver = nullptr;
  FakeFormWindow window;
  FakeTray tray;
  FakePopupMenu trayMenu, languageMenu, buttonMenu;
  FakeFileDialogs dialogs;
  FakeFonts fonts;
  FakeShell shell;
  FakeCursor cursor;
  BoxTextRenderer text;
  FakeMessageBox messageBox;
  FakeInstanceChannel instance;
  std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowAccessTest, tree_everyControlOfEveryPage_hasARoleAndANameInThreeLanguages) {
  ASSERT_TRUE(window.visible);
  EXPECT_EQ(window.accessibility.tree, &Tree());
  EXPECT_EQ(Tree().WindowName(), kInitialCaption);
  for (int lang : {kEnglish, kFrench, kSpanish}) {
    ChooseLanguage(lang);
    for (int page = 0; page < kPageCount; ++page) {
      if (!form->Pages().PagePresent(page)) continue;
      ShowPage(page);
      SCOPED_TRACE("language " + std::to_string(lang) + ", page " + std::to_string(page));
      ASSERT_GT(Tree().ChildCount(), 20);
      std::set<std::pair<AccessibleRole, std::string>> names;
      for (int i = 0; i < Tree().ChildCount(); ++i) {
        const AccessibleNode& n = *Tree().Child(i);
        EXPECT_FALSE(n.name.empty()) << "child " << i;
        EXPECT_FALSE(n.screenRect.Empty()) << n.name;
        // Two controls of one role and name could not be told apart by ear; the frame's and
        // the help page's web buttons open the same address.
        const bool twin = n.role == AccessibleRole::StaticText || n.name == Node("WWW").name;
        EXPECT_TRUE(names.insert({n.role, n.name}).second || twin) << n.name;
      }
    }
  }
}

// The pictures' names come from every language table: each has them, with the level's number in
// the place its language puts it.
TEST_F(MainWindowAccessTest, pictureNames_everyTable_namesThemAndPlacesTheNumber) {
  const std::vector<std::string_view> plain = {
      "WWW",           "Online",   "BUTTON_MIN",
      "Exit",          "Create",   "Edit",
      "Mode Settings", "browser1", "Radio scrollspeed_ON_OFF"};
  for (const LanguageInfo& info : AllLanguages()) {
    SCOPED_TRACE(std::string(info.fileName));
    (void)language.SetLanguage(info.index, {});
    for (std::string_view control : plain) {
      EXPECT_FALSE(PictureControlName(control, language).empty()) << control;
    }
    EXPECT_EQ(PictureControlName("BUTTON_EXIT", language), PictureControlName("Exit", language));
    for (std::string_view control : {"Mode12", "DPICheck12", "DPI12"}) {
      const std::string name = PictureControlName(control, language);
      EXPECT_NE(name.find("12"), std::string::npos) << control << ": " << name;
      EXPECT_EQ(name.find('%'), std::string::npos) << control << ": " << name;
    }
  }
  (void)language.SetLanguage(kFrench, {});
  EXPECT_EQ(PictureControlName("DPI4", language), "DPI du niveau 4");
  EXPECT_EQ(PictureControlName("Picture", language), "");
  EXPECT_EQ(PictureControlName("DPI", language), "");
}

TEST_F(MainWindowAccessTest, tree_rolesNamesStatesAndValues_asTheControlsShowThem) {
  struct Case {
    int lang;
    int page;
    std::string_view control;
    AccessibleRole role;
    std::string name;
  };
  const Case cases[] = {
      {kEnglish, kPageButtons, "Profile3", AccessibleRole::RadioButton, "PROFILE 3"},
      {kEnglish, kPageButtons, "BUTTON_APPLY", AccessibleRole::PushButton, "APPLY"},
      {kEnglish, kPageButtons, "Sensitivity", AccessibleRole::PageTab, "SENSITIVITY"},
      {kEnglish, kPageButtons, "Macro", AccessibleRole::PageTab, "Macro"},
      {kEnglish, kPageButtons, "BUTTON_EXIT", AccessibleRole::PushButton, "Close"},
      {kEnglish, kPageButtons, "Btn1", AccessibleRole::PushButton, "BUTTON 1: Left Click"},
      {kEnglish, kPageButtons, "Caption Game Profile", AccessibleRole::StaticText, "GAME PROFILE"},
      {kEnglish, kPageSensitivity, "DPI2", AccessibleRole::Slider, "Level 2 DPI"},
      {kEnglish, kPageSensitivity, "DPICheck2", AccessibleRole::CheckBox, "Level 2 on"},
      {kEnglish, kPageSensitivity, "Mode2", AccessibleRole::RadioButton, "Level 2"},
      {kEnglish, kPageSensitivity, "Spin Pointer Speed", AccessibleRole::SpinBox, "Acceleration"},
      {kEnglish, kPageHelp, "Online", AccessibleRole::PushButton, "Online support"},
      {kFrench, kPageButtons, "WWW", AccessibleRole::PushButton, "Site web"},
      {kFrench, kPageSensitivity, "DPI2", AccessibleRole::Slider, "DPI du niveau 2"},
      {kSpanish, kPageButtons, "Create", AccessibleRole::PushButton, "Nuevo perfil"},
      {kSpanish, kPageSensitivity, "Mode2", AccessibleRole::RadioButton, "Nivel 2"},
  };
  for (const Case& c : cases) {
    ChooseLanguage(c.lang);
    ShowPage(c.page);
    SCOPED_TRACE(std::string(c.control));
    EXPECT_EQ(Node(c.control).role, c.role);
    EXPECT_EQ(Node(c.control).name, c.name);
  }
  // The language's own texts name the captioned controls.
  ChooseLanguage(kFrench);
  EXPECT_EQ(Node("BUTTON_APPLY").name, Text(82));
  EXPECT_NE(Text(82), "APPLY");

  ChooseLanguage(kEnglish);
  ShowPage(kPageSensitivity);
  const AccessibleNode& profile1 = Node("Profile1");
  EXPECT_TRUE(profile1.states.checked);
  EXPECT_TRUE(profile1.hasAction);
  EXPECT_TRUE(Node("Sensitivity").states.selected);
  EXPECT_TRUE(Node("Mode Settings").states.disabled);
  EXPECT_FALSE(Node("Mode Settings").states.focusable);
  EXPECT_FALSE(Node("Caption Game Profile").states.focusable);
  // Screen places: the window's corner, the page's place in the frame and the control's own.
  const PixelRect w = window.bounds;
  ASSERT_NE(w.left, 0);
  const PixelRect apply = Node("BUTTON_APPLY").screenRect;
  EXPECT_EQ(apply, (PixelRect{w.left + 764, w.top + 580, w.left + 764 + 116, w.top + 580 + 40}));
  EXPECT_EQ(Node("DPI1").screenRect.left, w.left + 262 + 126);
  EXPECT_EQ(Node("DPI1").screenRect.top, w.top + 86 + 51);
  ASSERT_TRUE(Node("DPI1").value.has_value());
  EXPECT_EQ(Node("DPI1").value->min, 0);
  EXPECT_EQ(Node("DPI1").value->max, 2);
  EXPECT_EQ(Node("DPI1").value->value, profiles.Current().Level(0).dpiStep % 3);
  EXPECT_EQ(Node("Spin scroll speed").value->value, profiles.Current().WheelLines());
  // Markers and the picture's hot spots are no objects of their own.
  EXPECT_EQ(Tree().IndexOf("Profile 1 name"), -1);
  EXPECT_EQ(Tree().IndexOf("Page position"), -1);
  ShowPage(kPageButtons);
  EXPECT_EQ(Tree().IndexOf("BtnExt1"), -1);
}

TEST_F(MainWindowAccessTest, events_pageAndLanguageChange_tellAndRename) {
  auto& events = window.accessibility.events;
  events.clear();
  ShowPage(kPageSensitivity);
  EXPECT_TRUE(window.accessibility.Told(AccessibleChange::Children));
  EXPECT_GE(Tree().IndexOf("DPI1"), 0);
  EXPECT_EQ(Tree().IndexOf("Btn1"), -1);

  const int apply = Tree().IndexOf("BUTTON_APPLY");
  const int web = Tree().IndexOf("WWW");
  events.clear();
  ChooseLanguage(kFrench);
  EXPECT_NE(Tree().Child(apply)->name, "APPLY");
  EXPECT_EQ(Tree().Child(web)->name, "Site web");
  const auto told = [&](AccessibleChange change, int index) {
    return std::find(events.begin(), events.end(), std::make_pair(change, index)) != events.end();
  };
  EXPECT_TRUE(told(AccessibleChange::Name, apply));
  EXPECT_TRUE(told(AccessibleChange::Name, web));

  // A state and a value told as they change.
  const int profile2 = Tree().IndexOf("Profile2");
  const int dpi1 = Tree().IndexOf("DPI1");
  events.clear();
  ASSERT_TRUE(Tree().DoDefaultAction(profile2));
  EXPECT_TRUE(told(AccessibleChange::State, profile2));
  const int step = Tree().Child(dpi1)->value->value;
  ASSERT_TRUE(Tree().SetValue(dpi1, step == 2 ? 0 : 2));
  EXPECT_TRUE(told(AccessibleChange::Value, dpi1));
}

TEST_F(MainWindowAccessTest, actionsAndValues_doWhatTheMouseDoes) {
  // Slot 3 differs from slot 1 in a way the mouse shows.
  profiles.Table()[2].SetPollingRate(2);
  profiles.Table()[0].SetPollingRate(3);
  ASSERT_TRUE(Tree().DoDefaultAction(Tree().IndexOf("Profile3")));
  EXPECT_EQ(profiles.CurrentProfile(), 2);
  EXPECT_TRUE(Node("Profile3").states.checked);
  EXPECT_FALSE(Node("Profile1").states.checked);
  receiver->ClearWritten();
  ASSERT_TRUE(Tree().DoDefaultAction(Tree().IndexOf("BUTTON_APPLY")));
  clock.Advance(20000);
  EXPECT_FALSE(receiver->Written().empty());
  EXPECT_EQ(receiver->Firmware().State().pollingRate, 2);

  ShowPage(kPageSensitivity);
  const int dpi2 = Tree().IndexOf("DPI2");
  ASSERT_TRUE(Tree().SetValue(dpi2, 2));
  EXPECT_EQ(profiles.Current().Level(1).dpiStep, 2);
  EXPECT_EQ(Tree().Child(dpi2)->value->value, 2);
  // Out of range is clamped; the same value again changes nothing.
  EXPECT_TRUE(Tree().SetValue(dpi2, -7));
  EXPECT_EQ(profiles.Current().Level(1).dpiStep, 0);
  EXPECT_FALSE(Tree().SetValue(dpi2, 0));
  // The spin and its slider stay together, as under the mouse.
  ASSERT_TRUE(Tree().SetValue(Tree().IndexOf("Spin scroll speed"), 7));
  EXPECT_EQ(Node("Scroll speed").value->value, 7);
  // Static text and disabled tabs take no action; a gone child takes nothing.
  EXPECT_FALSE(Tree().DoDefaultAction(Tree().IndexOf("Caption Game Profile")));
  EXPECT_FALSE(Tree().DoDefaultAction(Tree().IndexOf("Macro")));
  EXPECT_FALSE(Tree().DoDefaultAction(Tree().ChildCount()));
  EXPECT_FALSE(Tree().SetValue(-1, 1));
}

TEST_F(MainWindowAccessTest, keys_tabOrderFollowsTheReadingOrderRoundTheWindow) {
  // No mark before a key is used.
  for (TSkin* skin : {form->Pages().MainSkin(), form->Pages().PageSkin(kPageButtons)}) {
    EXPECT_EQ(skin->FocusMark(), nullptr);
  }
  EXPECT_FALSE(Tree().MarkShown());
  const std::vector<std::string> order = {
      "Buttons",    "Sensitivity",  "Help",         "Btn1",  "Btn6",     "Btn5",
      "Btn4",       "Btn2",         "Btn3",         "Btn7",  "WWW",      "Language",
      "BUTTON_MIN", "BUTTON_EXIT",  "Create",       "Edit",  "Profile1", "Profile2",
      "Profile3",   "Profile4",     "Profile5",     "Reset", "Load",     "Save",
      "BUTTON_OK",  "BUTTON_APPLY", "BUTTON_CANCEL"};
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < order.size() + 1; ++i) {
    EXPECT_TRUE(Key(NavigationKey::Next));
    seen.push_back(Tree().FocusedName());
  }
  std::vector<std::string> expected = order;
  expected.push_back(order.front());  // round the window
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(Tree().MarkShown());
  Key(NavigationKey::Previous);
  EXPECT_EQ(Tree().FocusedName(), "BUTTON_CANCEL");
  Key(NavigationKey::Previous);
  EXPECT_EQ(Tree().FocusedName(), "BUTTON_APPLY");
  EXPECT_EQ(Tree().Child(Tree().FocusedChild())->states.focused, true);
  EXPECT_TRUE(window.accessibility.Told(AccessibleChange::Focus));
}

// The pixels of a control's rectangle and a margin round it.
std::vector<Colour> Pixels(const TSkin& skin, const PixelRect& r) {
  std::vector<Colour> out;
  for (int y = r.top - 4; y < r.bottom + 4; ++y) {
    for (int x = r.left - 4; x < r.right + 4; ++x) out.push_back(skin.ComposedImage().Pixel(x, y));
  }
  return out;
}

TEST_F(MainWindowAccessTest, keys_markIsDrawnInTheHighlightAndMovesWithTheFocus) {
  TSkin& main = *form->Pages().MainSkin();
  const TSkinButton& apply = *main.FindButton("BUTTON_APPLY");
  // Slanted: the mark follows the slant, and leaves nothing behind.
  const TSkinButton& ok = *main.FindButton("BUTTON_OK");
  ASSERT_NE(ok.SlantX, 0);
  const int midX = (ok.BaseRect.left + ok.BaseRect.right) / 2;
  const std::vector<Colour> before = Pixels(main, ok.BaseRect);
  ASSERT_NE(main.ComposedImage().Pixel(midX, ok.BaseRect.top), kMarkColour);
  ASSERT_TRUE(TabTo("BUTTON_OK"));
  EXPECT_EQ(main.FocusMark(), &ok);
  EXPECT_EQ(main.ComposedImage().Pixel(midX, ok.BaseRect.top), kMarkColour);
  EXPECT_EQ(main.ComposedImage().Pixel(midX, ok.BaseRect.bottom - 1), kMarkColour);
  EXPECT_NE(Pixels(main, ok.BaseRect), before);
  Key(NavigationKey::Next);
  EXPECT_EQ(main.FocusMark(), &apply);
  EXPECT_EQ(Pixels(main, ok.BaseRect), before);
  const int applyX = (apply.BaseRect.left + apply.BaseRect.right) / 2;
  EXPECT_EQ(main.ComposedImage().Pixel(applyX, apply.BaseRect.top), kMarkColour);
  // A repaint under the mouse keeps the mark.
  main.RepaintButton(*main.FindButton("BUTTON_APPLY"));
  EXPECT_EQ(main.ComposedImage().Pixel(applyX, apply.BaseRect.top), kMarkColour);
  // Focus on a page control: the page draws it, the frame's mark goes.
  ShowPage(kPageSensitivity);
  ASSERT_TRUE(TabTo("DPI1"));
  EXPECT_EQ(main.FocusMark(), nullptr);
  EXPECT_EQ(form->Pages().PageSkin(kPageSensitivity)->FocusMark(),
            form->Pages().PageSkin(kPageSensitivity)->FindButton("DPI1"));
}

TEST_F(MainWindowAccessTest, keys_spaceReturnArrowsAndEscapeWorkTheControls) {
  // Before a key showed the focus, Space and the arrows do nothing.
  EXPECT_FALSE(Key(NavigationKey::Press));
  EXPECT_FALSE(Key(NavigationKey::Right));

  // Profiles: arrows move within the group and choose as they go.
  ASSERT_TRUE(TabTo("Profile1"));
  Key(NavigationKey::Right);
  Key(NavigationKey::Down);  // back, as Left
  Key(NavigationKey::Right);
  Key(NavigationKey::Right);
  EXPECT_EQ(Tree().FocusedName(), "Profile3");
  EXPECT_EQ(profiles.CurrentProfile(), 2);
  Key(NavigationKey::Left);
  Key(NavigationKey::Left);
  Key(NavigationKey::Left);  // round the group
  EXPECT_EQ(Tree().FocusedName(), "Profile5");
  EXPECT_EQ(profiles.CurrentProfile(), 4);

  // A button of the mouse: Space opens its menu below it, as a click does.
  ASSERT_TRUE(TabTo("Btn2"));
  EXPECT_TRUE(Key(NavigationKey::Press));
  EXPECT_EQ(buttonMenu.popups.size(), 1u);

  // Pages: an arrow on a tab opens the next page.
  ASSERT_TRUE(TabTo("Buttons"));
  Key(NavigationKey::Right);
  EXPECT_EQ(form->Pages().CurrentPage(), kPageSensitivity);
  EXPECT_EQ(Tree().FocusedName(), "Sensitivity");

  // A slider's value, by the arrows; Up and Right alike.
  ASSERT_TRUE(TabTo("DPI1"));
  profiles.Current().SetLevelStep(0, 0);
  form->Content().RefreshAll();
  Key(NavigationKey::Right);
  Key(NavigationKey::Up);
  Key(NavigationKey::Right);  // at the end already
  EXPECT_EQ(profiles.Current().Level(0).dpiStep, 2);
  Key(NavigationKey::Left);
  EXPECT_EQ(profiles.Current().Level(0).dpiStep, 1);
  // A reversed slider moves its thumb the arrow's way: its value goes down.
  ASSERT_TRUE(TabTo("Slider Double Click Speed"));
  const int slow = Node("Slider Double Click Speed").value->value;
  Key(NavigationKey::Right);
  EXPECT_EQ(Node("Slider Double Click Speed").value->value, slow - 1);

  // Space toggles a check box.
  ASSERT_TRUE(TabTo("DPICheck3"));
  const bool on = Node("DPICheck3").states.checked;
  EXPECT_TRUE(Key(NavigationKey::Press));
  EXPECT_NE(Node("DPICheck3").states.checked, on);
  EXPECT_EQ(profiles.Current().Level(2).enabled != 0, !on);

  // Return presses the focused button: APPLY writes to the mouse.
  ASSERT_TRUE(TabTo("BUTTON_APPLY"));
  receiver->ClearWritten();
  EXPECT_TRUE(Key(NavigationKey::Confirm));
  clock.Advance(20000);
  EXPECT_FALSE(receiver->Written().empty());

  // Escape is CANCEL: the window closes to the tray.
  ASSERT_TRUE(window.visible);
  EXPECT_TRUE(Key(NavigationKey::Cancel));
  EXPECT_FALSE(window.visible);
}

}  // namespace
}  // namespace qv::test
