// The skinned dialogs for the keyboard and assistive technology, over the shipped skin: the
// message box, the profile dialog and the setup window, each run modally with its keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/dialog_fakes.h"
#include "dialogs/profile_dialog.h"
#include "dialogs/setup_window.h"
#include "skin/skin_message.h"
#include "support/fake_app_ports.h"
#include "support/fake_native_edit.h"

namespace qv::test {
namespace {

// Skin files are read from the test data folder that the QV_TEST_DATA_DIR macro names.
const std::filesystem::path kSkins = std::filesystem::path(QV_TEST_DATA_DIR) / "skins";

// Returns OK and CANCEL for ids 80 and 81, which show up below as the message box's button names,
// and "text N" for any other id.
std::string Texts(int id) {
  switch (id) {
    case 80:
      return "OK";
    case 81:
      return "CANCEL";
    default:
      return "text " + std::to_string(id);
  }
}

// Gives accessible names to picture controls: both exit controls read Close, browser1 reads
// Browse, and any other control gets an empty name.
std::string PictureName(std::string_view control) {
  if (control == "BUTTON_EXIT" || control == "Exit") return "Close";
  if (control == "browser1") return "Browse";
  return {};
}

// The focused control after each Tab, and whether the window took each Tab.
struct TabRound {
  std::vector<std::string> focused;
  std::vector<bool> taken;
};

// Presses Next count times, recording after each press whether the window handled it and which
// control the tree reports focused.
TabRound Tabs(FakeFormWindow& window, SkinAccess& tree, int count) {
  TabRound round;
  for (int i = 0; i < count; ++i) {
    round.taken.push_back(window.PressKey(NavigationKey::Next));
    round.focused.push_back(tree.FocusedName());
  }
  return round;
}

class DialogAccessTest : public ::testing::Test {
 protected:
  // Each test gets a fresh window, cursor and text renderer, and a SkinPlatform over them using
  // Arial.
  FakeFormWindow window;
  FakeCursor cursor;
  BoxTextRenderer text;
  SkinPlatform platform{&cursor, &text, nullptr, "Arial"};
};

TEST_F(DialogAccessTest, messageBox_namesItsControlsAndAnswersTheKeys) {
  TFormHint hint(window, FormHintContext{.platform = platform,
                                         .skinFolder = kSkins,
                                         .uiText = Texts,
                                         .mainWindowBounds = {},
                                         .mainWindowFont = {},
                                         .pictureName = PictureName});
  SkinAccess& tree = hint.Access();
  // The dialog registers its access tree with the window; onModal then acts as the user inside
  // each modal loop that ShowSkinMessage runs.
  EXPECT_EQ(window.accessibility.tree, &tree);
  std::vector<std::string> names;
  window.onModal = [&] {
    EXPECT_EQ(tree.WindowName(), "Title");
    for (int i = 0; i < tree.ChildCount(); ++i) names.push_back(tree.Child(i)->name);
    EXPECT_EQ(tree.Child(tree.IndexOf("Message"))->role, AccessibleRole::StaticText);
    EXPECT_FALSE(tree.Child(tree.IndexOf("Message"))->states.focusable);
    // No focus shown yet: Return is OK.
    window.PressKey(NavigationKey::Confirm);
  };
  EXPECT_EQ(ShowSkinMessage(hint, "Sure?", "", "Title"), kMessageOk);
  // Five children are listed while open, and the static message text can't take focus.
  EXPECT_EQ(names, (std::vector<std::string>{"Title", "Close", "Sure?", "OK", "CANCEL"}));
  EXPECT_EQ(tree.ChildCount(), 0) << "closed, the box has no controls";

  TabRound round;
  window.onModal = [&] {
    round = Tabs(window, tree, 4);
    // Return presses the focused control, here CANCEL over OK's default.
    window.PressKey(NavigationKey::Confirm);
  };
  EXPECT_EQ(ShowSkinMessage(hint, "Sure?", "", "Title"), kMessageCancel);
  // Focus wraps after the last button, so the fourth Tab returns to BUTTON_EXIT, and Return there
  // yields kMessageCancel.
  EXPECT_EQ(round.focused,
            (std::vector<std::string>{"BUTTON_EXIT", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_EXIT"}));

  window.onModal = [&] { window.PressKey(NavigationKey::Cancel); };
  // Escape cancels; then two Tabs reach BUTTON_OK, where Space presses it and PressKey reports the
  // key taken.
  EXPECT_EQ(ShowSkinMessage(hint, "Sure?", "", "Title"), kMessageCancel);
  window.onModal = [&] {
    Tabs(window, tree, 2);
    EXPECT_TRUE(window.PressKey(NavigationKey::Press));  // Space on OK
  };
  EXPECT_EQ(ShowSkinMessage(hint, "Sure?", "", "Title"), kMessageOk);
}

TEST_F(DialogAccessTest, profileDialog_tabLeavesTheSkinForTheEditsAndSpaceBrowses) {
  FakeNativeEdit nameEdit, pathEdit;
  FakeFileDialogs files;
  TFormEdit dialog(FormEditPorts{window, nameEdit, pathEdit, files},
                   FormEditContext{.platform = platform,
                                   .skinFolder = kSkins,
                                   .uiText = Texts,
                                   .mainWindowBounds = {},
                                   .mainWindowFont = {},
                                   .pictureName = PictureName});
  SkinAccess& tree = dialog.Access();
  TabRound round;
  std::string browseName;
  window.onModal = [&] {
    // The edits stand over their skin controls: those are no objects of the skin's.
    EXPECT_EQ(tree.IndexOf("Profile name"), -1);
    // The browse control is reached by its control name but carries the accessible name
    // PictureName gives it.
    browseName = tree.Child(tree.IndexOf("browser1"))->name;
    round = Tabs(window, tree, 6);
    window.PressKey(NavigationKey::Next);
    ASSERT_EQ(tree.FocusedName(), "browser1");
    EXPECT_TRUE(window.PressKey(NavigationKey::Press));
    window.PressKey(NavigationKey::Cancel);
  };
  EXPECT_EQ(dialog.RunProfileDialog(kProfileSkinFile, u"a", u""), kProfileDialogCancel);
  EXPECT_EQ(browseName, "Browse");
  // Past the last control Tab is left to the window, which takes it to the edits.
  EXPECT_EQ(round.focused,
            (std::vector<std::string>{"Exit", "browser1", "OK", "Cancel", "", "Exit"}));
  // The fifth Tab is not taken by the skin and leaves no skin control focused; the sixth comes
  // back to Exit and a seventh reaches browser1, where Space opens exactly one file dialog.
  EXPECT_EQ(round.taken, (std::vector<bool>{true, true, true, true, false, true}));
  EXPECT_EQ(files.opened.size(), 1u);
}

TEST_F(DialogAccessTest, setupWindow_keysWorkTheModifierBoxesAndConfirm) {
  FakeNativeEdit speed, repeat, keyEdit;
  FakePopupMenu list;
  FakeKeyboardSource keyboard;
  FakeLayout layout;
  TFormSetup setup(SetupWindowPorts{window, speed, repeat, keyEdit, list, keyboard, layout},
                   SetupWindowContext{.platform = platform,
                                      .skinFolder = kSkins,
                                      .uiText = Texts,
                                      .mainWindowBounds = {},
                                      .mainWindowFont = {},
                                      .pictureName = PictureName});
  SkinAccess& tree = setup.Access();
  // A hot-key action with no modifier flags set, so Ctrl can only come from the dialog.
  ButtonAction action;
  ActionBlock block;
  block.SetKind(kKindHotKey);
  action.SetAction(block);
  window.onModal = [&] {
    // Moving to the skin's controls takes the focus from the key field, as the window does.
    keyEdit.focused = false;
    ASSERT_GE(tree.IndexOf("Ctrl"), 0);
    EXPECT_EQ(tree.Child(tree.IndexOf("Ctrl"))->role, AccessibleRole::CheckBox);
    // The loop stops after eight presses so a missing Ctrl can't loop forever; the ASSERT that
    // follows then fails.
    for (int i = 0; i < 8 && tree.FocusedName() != "Ctrl"; ++i)
      window.PressKey(NavigationKey::Next);
    ASSERT_EQ(tree.FocusedName(), "Ctrl");
    // Space checks Ctrl both in the skin and in the tree's states; Previous moves to None.
    window.PressKey(NavigationKey::Press);
    EXPECT_TRUE(setup.SetupSkin()->IsButtonChecked("Ctrl"));
    EXPECT_TRUE(tree.Child(tree.IndexOf("Ctrl"))->states.checked);
    window.PressKey(NavigationKey::Previous);
    EXPECT_EQ(tree.FocusedName(), "None");
    // Return on a check box is the dialog's OK.
    window.PressKey(NavigationKey::Next);
    EXPECT_EQ(tree.FocusedName(), "Ctrl");
    window.PressKey(NavigationKey::Confirm);
  };
  ASSERT_EQ(setup.OpenSetupWindow(kSetupHotKey, {}, action), kSetupOk);
  // The box checked by key carries through the OK into the ButtonAction's Ctrl flag.
  EXPECT_TRUE(action.HotKeyFlagSet(ButtonAction::kCtrl));
}

}  // namespace
}  // namespace qv::test
