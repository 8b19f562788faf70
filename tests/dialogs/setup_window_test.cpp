/*
 * Runs TFormSetup end to end on fakes: a modal window whose onModal hook acts while the dialog is
 * open, three native edits, a popup list, a keyboard source, a layout and a cursor. From inside
 * onModal, each test clicks skin elements, sends key events through the keyboard source and types
 * into edits. It then checks the result code of OpenSetupWindow and the bytes written into the
 * ButtonAction. Together the tests cover the three modes (hot key, mouse repeat and key repeat)
 * and when keyboard capture is on. They also cover how a refused or cancelled dialog leaves the
 * record untouched and how dialog keys are routed.
 */
#include "dialogs/setup_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "dialogs/dialog_fakes.h"
#include "keys/key_identify.h"
#include "shell/app_fakes.h"
#include "support/action_events.h"
#include "support/skin_click.h"

namespace qv {
namespace {

using namespace test;

constexpr std::uint32_t kUp = kKeyFlagUp;

// Ids 77..81 give the mouse-button texts and OK and CANCEL. Every other id reads "text N", which
// is how the title checks see which id a mode used.
std::string UiText(int id) {
  switch (id) {
    case 77:
      return "Left Click";
    case 78:
      return "Right Click";
    case 79:
      return "Middle Button";
    case 80:
      return "OK";
    case 81:
      return "CANCEL";
    default:
      return "text " + std::to_string(id);
  }
}

// Unlike the encoder tests' template, this block has no hidden events, so a refused encoding can
// be checked byte for byte.
ButtonAction Template(ActionKind kind) {
  ButtonAction action;
  ActionBlock block;
  block.SetKind(kind);
  action.SetAction(block);
  return action;
}

class SetupWindowTest : public ::testing::Test {
 protected:
  // The dialog window starts with fixed bounds; the main window reported below is 1160 by 696.
  SetupWindowTest() { window.bounds = {0, 0, 700, 300}; }

  // A click as the image view reports it: move, press and release at the element's centre.
  void Click(std::string_view name) {
    TSkin* skin = setup.SetupSkin();
    ASSERT_NE(skin, nullptr);
    ClickControl(*skin, name, cursor);
  }
  // A whole key stroke, down then up. Each returned value is ignored, since these tests look only
  // at what the dialog shows.
  void Press(std::uint32_t scan, std::uint32_t flags = 0) {
    (void)keyboard.Send(scan, flags);
    (void)keyboard.Send(scan, flags | kUp);
  }
  // Clears the edit directly and then types, so the characters pass through the edit's filtering
  // one at a time.
  void Retype(FakeNativeEdit& edit, const std::string& text) {
    edit.text.clear();
    edit.Type(text);
  }
  std::string LabelOf(int mode, const ButtonAction& action) {
    return Utf16ToUtf8(setup.ButtonLabelText(mode, action));
  }

  FakeFormWindow window;
  FakeNativeEdit speed, repeat, keyEdit;
  FakePopupMenu list;
  FakeKeyboardSource keyboard;
  FakeLayout layout;
  FakeCursor cursor;
  BoxTextRenderer text;
  std::filesystem::path skins = std::filesystem::path(QV_TEST_DATA_DIR) / "skins";
  TFormSetup setup{SetupWindowPorts{window, speed, repeat, keyEdit, list, keyboard, layout},
                   SetupWindowContext{.platform = SkinPlatform{&cursor, &text, nullptr, "Arial"},
                                      .skinFolder = skins,
                                      .uiText = UiText,
                                      .mainWindowBounds =
                                          [] {
                                            return PixelRect{0, 0, 1160, 696};
                                          },
                                      .mainWindowFont = [] { return std::string("Carlito"); }}};
};

// Capture is on and the read-only key field has focus while a hot key is set. Clicking Ctrl and
// Alt checks the boxes, and of the two keys pressed the last one, A, becomes the key. The stored
// events are therefore Ctrl and Alt around A. Reopening shows the stored state and counts a second
// layout reload.
TEST_F(SetupWindowTest, hotKey_keysFromTheKeyboardWithCtrlAndAlt) {
  ButtonAction action = Template(kKindHotKey);
  window.onModal = [this] {
    EXPECT_TRUE(keyboard.Installed()) << "capture on while the dialog is open";
    EXPECT_TRUE(keyEdit.Visible());
    EXPECT_TRUE(keyEdit.HasFocus());
    EXPECT_TRUE(keyEdit.readOnly);
    EXPECT_EQ(keyEdit.face, "Carlito");
    Click("Ctrl");
    Click("Alt");
    Press(0x1D);  // left Ctrl, then A: the last key counts
    Press(0x1E);
    EXPECT_EQ(keyEdit.text, "A");
    Click("OK");
  };
  ASSERT_EQ(setup.OpenSetupWindow(kSetupHotKey, {}, action), kSetupOk);
  EXPECT_EQ(EventsOf(action),
            (std::vector<std::pair<int, bool>>{
                {127, true}, {131, true}, {1, true}, {1, false}, {131, false}, {127, false}}));
  EXPECT_EQ(LabelOf(kSetupHotKey, action), "Ctrl+Alt+A");
  EXPECT_FALSE(keyboard.Installed()) << "capture off once closed";
  EXPECT_EQ(setup.SetupSkin(), nullptr);

  // Reopened, the dialog shows what was stored.
  window.onModal = [this] {
    EXPECT_EQ(keyEdit.text, "A");
    EXPECT_TRUE(setup.SetupSkin()->IsButtonChecked("Ctrl"));
    EXPECT_FALSE(setup.SetupSkin()->IsButtonChecked("Shift"));
    Click("Cancel");
  };
  EXPECT_EQ(setup.OpenSetupWindow(kSetupHotKey, {}, action), kSetupCancel);
  EXPECT_EQ(layout.reloads, 2) << "the layout is read at each opening";
}

// Checking None disables and unchecks Shift. OK with None and no key is refused, so the dialog
// reports cancel and the stored Shift flag survives.
TEST_F(SetupWindowTest, hotKey_noneWithoutKey_closesAsCancelledAndKeepsTheButton) {
  ButtonAction action = Template(kKindHotKey);
  action.SetHotKeyFlag(ButtonAction::kShift, true);
  const ButtonAction before = action;
  window.onModal = [this] {
    Click("None");
    EXPECT_FALSE(setup.SetupSkin()->FindButton("Shift")->Enabled);
    EXPECT_FALSE(setup.SetupSkin()->IsButtonChecked("Shift"));
    Click("OK");
  };
  EXPECT_EQ(setup.OpenSetupWindow(kSetupHotKey, {}, action), kSetupCancel);
  EXPECT_EQ(action.Bytes(), before.Bytes());
}

// The layout names scan 0x10 "A", so the field shows A. The stored event uses index 17 for that
// key position, not the 1 of kA.
TEST_F(SetupWindowTest, hotKey_layoutNamesTheCapturedKey) {
  layout.names[{0x10, false}] = "A";  // the Q key of a French keyboard
  ButtonAction action = Template(kKindHotKey);
  window.onModal = [this] {
    Press(0x10);
    EXPECT_EQ(keyEdit.text, "A");
    Click("OK");
  };
  ASSERT_EQ(setup.OpenSetupWindow(kSetupHotKey, {}, action), kSetupOk);
  EXPECT_EQ(EventsOf(action), (std::vector<std::pair<int, bool>>{{17, true}, {17, false}}));
}

// No capture in this mode. The speed field starts at its minimum, and the popup picks Right Click
// for the btn element. A count of 5 stores ten events starting with the right button, with code 0.
TEST_F(SetupWindowTest, mouseRepeat_rightClickFiveTimes) {
  ButtonAction action = Template(kKindMouseRepeat);
  window.onModal = [this] {
    EXPECT_FALSE(keyboard.Installed()) << "nothing to capture here";
    EXPECT_EQ(speed.text, "2") << "the speed starts at its minimum";
    EXPECT_EQ(Utf16ToUtf8(setup.SetupSkin()->FindButton("btn")->Text), "Left Click");
    list.choose = list.IdOf("Right Click");
    Click("btn");
    EXPECT_EQ(list.popups.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(setup.SetupSkin()->FindButton("btn")->Text), "Right Click");
    Retype(repeat, "5");
    Click("OK");
  };
  ASSERT_EQ(setup.OpenSetupWindow(kSetupMouseRepeat, "skin_fire_click.ini", action), kSetupOk);
  EXPECT_EQ(action.RepeatCount(), 5);
  EXPECT_EQ(action.Action().Code(), 0);
  EXPECT_EQ(action.Action().EventCount(), 10);
  EXPECT_EQ(action.Action().Event(0), kKeyIndexMouseRight);
  EXPECT_EQ(LabelOf(kSetupMouseRepeat, action), "Right Click");
}

// With the repeat field focused, the x of "2x5" is refused and the resulting 25 is cut to 20 as it
// is typed. A key pressed while the key field lacks focus is not taken.
TEST_F(SetupWindowTest, keyRepeat_countTypedAboveTwentyShowsTwenty) {
  ButtonAction action = Template(kKindKeyRepeat);
  window.onModal = [this] {
    Press(0x30);  // B
    EXPECT_EQ(keyEdit.text, "B");
    keyEdit.focused = false;
    repeat.focused = true;
    Retype(repeat, "2x5");
    EXPECT_EQ(repeat.text, "20") << "letters never arrive; 25 is cut at once";
    Press(0x1E);  // the key field has no focus: A is not taken
    EXPECT_EQ(keyEdit.text, "B");
    Click("OK");
  };
  ASSERT_EQ(setup.OpenSetupWindow(kSetupKeyRepeat, {}, action), kSetupOk);
  EXPECT_EQ(action.RepeatCount(), 20);
  EXPECT_EQ(action.Action().EventCount(), 40);
  EXPECT_EQ(LabelOf(kSetupKeyRepeat, action), "B");
}

// OK with no key is refused: the result is cancel and the record is unchanged.
TEST_F(SetupWindowTest, keyRepeat_noKey_closesAsCancelled) {
  ButtonAction action = Template(kKindKeyRepeat);
  const ButtonAction before = action;
  window.onModal = [this] { Click("OK"); };
  EXPECT_EQ(setup.OpenSetupWindow(kSetupKeyRepeat, {}, action), kSetupCancel);
  EXPECT_EQ(action.Bytes(), before.Bytes());
}

// Cancel, Exit and Close all return cancel and switch capture off. None of them writes anything:
// the event count stays 0 even though B was pressed.
TEST_F(SetupWindowTest, closing_cancelsAndStopsCapture) {
  for (const char* element : {"Cancel", "Exit"}) {
    ButtonAction action = Template(kKindKeyRepeat);
    window.onModal = [this, element] {
      Press(0x30);
      Click(element);
    };
    EXPECT_EQ(setup.OpenSetupWindow(kSetupKeyRepeat, {}, action), kSetupCancel) << element;
    EXPECT_EQ(action.Action().EventCount(), 0);
    EXPECT_FALSE(keyboard.Installed());
  }
  // The main window closing ends an open dialog the same way.
  ButtonAction action = Template(kKindHotKey);
  window.onModal = [this] { setup.Close(); };
  EXPECT_EQ(setup.OpenSetupWindow(kSetupHotKey, {}, action), kSetupCancel);
  EXPECT_FALSE(keyboard.Installed());
}

// While the key field has focus and captures, Return and Escape are reported as handled but close
// nothing. Once focus moves to the repeat field, Return confirms like OK with the shown values.
// The loop checks each mode's title id: 17 for key repeat, 18 for mouse repeat and 19 for hot key.
TEST_F(SetupWindowTest, keys_returnConfirmsEscapeCancels_noneWhileTheKeyFieldCaptures) {
  ButtonAction action = Template(kKindKeyRepeat);
  window.onModal = [this] {
    Press(0x30);  // B
    EXPECT_TRUE(window.PressDialogKey(DialogKey::Confirm));
    EXPECT_TRUE(window.PressDialogKey(DialogKey::Cancel));
    EXPECT_FALSE(window.modalResult.has_value()) << "the capturing key field takes every key";
    keyEdit.focused = false;
    repeat.focused = true;
    Retype(repeat, "3");
    EXPECT_TRUE(window.PressDialogKey(DialogKey::Confirm));
  };
  ASSERT_EQ(setup.OpenSetupWindow(kSetupKeyRepeat, {}, action), kSetupOk);
  EXPECT_EQ(action.RepeatCount(), 3) << "Return confirms as OK does, encoding what is shown";
  EXPECT_EQ(window.title, "text 17") << "titled by the dialog's title";

  const struct {
    int mode;
    ActionKind kind;
    const char* title;
  } cases[] = {{kSetupHotKey, kKindHotKey, "text 19"},
               {kSetupMouseRepeat, kKindMouseRepeat, "text 18"}};
  for (const auto& c : cases) {
    ButtonAction other = Template(c.kind);
    window.onModal = [this] {
      keyEdit.focused = false;
      EXPECT_TRUE(window.PressDialogKey(DialogKey::Cancel));
    };
    EXPECT_EQ(setup.OpenSetupWindow(c.mode, {}, other), kSetupCancel) << c.title;
    EXPECT_EQ(window.title, c.title);
  }
}

// bare is built after skins is changed, so it is given the missing folder. With no skin the dialog
// is not shown and capture is never switched on.
TEST_F(SetupWindowTest, missingSkin_returnsCancelWithoutShowing) {
  skins = "/nonexistent";
  TFormSetup bare{SetupWindowPorts{window, speed, repeat, keyEdit, list, keyboard, layout},
                  SetupWindowContext{.platform = SkinPlatform{&cursor, &text, nullptr, "Arial"},
                                     .skinFolder = skins,
                                     .uiText = UiText,
                                     .mainWindowBounds = {},
                                     .mainWindowFont = {}}};
  ButtonAction action = Template(kKindHotKey);
  EXPECT_EQ(bare.OpenSetupWindow(kSetupHotKey, {}, action), kSetupCancel);
  EXPECT_EQ(window.modalRuns, 0);
  EXPECT_FALSE(keyboard.Installed());
}

}  // namespace
}  // namespace qv
