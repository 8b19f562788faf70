/*
 * Checks the encoders and readers behind the button-function dialogs. EncodeHotKey,
 * EncodeMouseRepeat and EncodeKeyRepeat write a dialog's state into a ButtonAction, and
 * ShowHotKey, ShowMouseRepeat and ShowKeyRepeat read it back, so most tests encode a record and
 * then show or label that same record. Template seeds each record with stale events hidden past a
 * zero count, which lets a test prove that an encoding clears them. Label runs ButtonLabelText
 * with NoKeyNames and a small text table. The number-edit helpers are checked for which characters
 * they accept and for when they replace typed text with a bound.
 */
#include "dialogs/function_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/utf16.h"
#include "keys/key_identify.h"
#include "support/action_events.h"

namespace qv {
namespace {

using Events = test::ActionEvents;
using test::EventsOf;

// Key indexes as the encoders and NoKeyNames use them; the show and label checks below expect kA
// and kB to be named "A" and "B".
constexpr KeyIndex kA = 1;
constexpr KeyIndex kB = 2;
constexpr KeyIndex kF5 = 73;

// A record as the button assignment hands it over: the function's template with leftovers of
// an earlier function in the events, which a new list of events must not keep.
ButtonAction Template(ActionKind kind) {
  ButtonAction action;
  ActionBlock block;
  block.SetKind(kind);
  // Twelve alternating press and release events at indexes 40..51 are written and then hidden by a
  // zero count. Any of them still readable after an encoding shows that the encoder kept old
  // bytes.
  for (int i = 0; i < 12; ++i) (void)block.AppendEvent(static_cast<KeyIndex>(40 + i), i % 2 == 0);
  block.SetEventCount(0);
  action.SetAction(block);
  return action;
}

// Stands in for the translated texts. Ids 77..79 are the three mouse-button names the labels use;
// any other id gives "?", so a wrong id shows up in a failed comparison.
std::string UiText(int id) {
  switch (id) {
    case 77:
      return "Left Click";
    case 78:
      return "Right Click";
    case 79:
      return "Middle Button";
    default:
      return "?";
  }
}

std::string Label(int mode, const ButtonAction& action) {
  return Utf16ToUtf8(ButtonLabelText(mode, action, NoKeyNames{}, UiText));
}

// One hot-key encoding. It holds the dialog state to encode (the None box, the Ctrl, Shift, Alt
// and Win boxes in that order, and the key) and the events and flag bytes expected afterwards.
struct HotKeyCase {
  const char* name;
  bool none;
  std::array<bool, kModifierCount> modifiers;
  KeyIndex key;
  Events events;
  std::array<int, 5> flags;  // bytes 0..4 after encoding
};

TEST(FunctionDialogs, hotKey_encode_ordersPressesAndReleases) {
  // Modifier presses come first in Ctrl, Shift, Alt, Win order, then the key's press and release,
  // then the modifier releases in reverse. For "ctrl alt A" that is 127, 131, 1 down, 1 up, 131,
  // 127. Flag byte 0 holds None and bytes 1..4 hold the four modifiers, so {0,1,0,1,0} means Ctrl
  // and Alt.
  const std::vector<HotKeyCase> cases = {
      {"ctrl alt A",
       false,
       {true, false, true, false},
       kA,
       {{127, true}, {131, true}, {1, true}, {1, false}, {131, false}, {127, false}},
       {0, 1, 0, 1, 0}},
      {"shift alone",
       false,
       {false, true, false, false},
       kKeyIndexNone,
       {{129, true}, {129, false}},
       {0, 0, 1, 0, 0}},
      {"all four and F5",
       false,
       {true, true, true, true},
       kF5,
       {{127, true},
        {129, true},
        {131, true},
        {133, true},
        {kF5, true},
        {kF5, false},
        {133, false},
        {131, false},
        {129, false},
        {127, false}},
       {0, 1, 1, 1, 1}},
      // With None the boxes' states count for nothing and the stored flags stay.
      {"none with key",
       true,
       {true, false, false, true},
       kB,
       {{kB, true}, {kB, false}},
       {1, 1, 0, 0, 0}},
  };
  for (const HotKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonAction action = Template(kKindHotKey);
    action.SetHotKeyFlag(ButtonAction::kNoModifier, c.none);
    // Byte 1 is set before every case. Without None the boxes overwrite it, so "shift alone" ends
    // with byte 1 at 0. With None it survives, as the last case expects.
    action.SetHotKeyFlag(ButtonAction::kCtrl, true);  // left over from an earlier hot key
    HotKeyState state;
    state.none = c.none;
    state.modifiers = c.modifiers;
    state.key.key = c.key;
    ASSERT_TRUE(EncodeHotKey(action, state));
    EXPECT_EQ(EventsOf(action), c.events);
    for (int b = 0; b < 5; ++b) EXPECT_EQ(action.U8(static_cast<std::size_t>(b)), c.flags[b]) << b;
    const ActionBlock block = action.Action();
    // The check byte must follow the new event count. The event slot just past the new list must
    // read 0, which fails if an old event from Template is left there.
    EXPECT_EQ(block.CheckByte(), CheckByteFor(block.EventCount()));
    EXPECT_EQ(block.Event(static_cast<int>(c.events.size())), 0) << "old events cleared";
    EXPECT_EQ(block.Kind(), kKindHotKey);
  }
}

// Both empty states must leave the record unchanged byte for byte. One is no boxes and no key
// without None; the other is no key with None, even though two boxes are set, because None ignores
// the boxes.
TEST(FunctionDialogs, hotKey_encode_failsWithoutKeyOrModifier) {
  for (bool none : {false, true}) {
    ButtonAction action = Template(kKindHotKey);
    const ButtonAction before = action;
    HotKeyState state;
    state.none = none;
    state.modifiers = {true, true, false, false};  // ignored under None
    if (!none) state.modifiers = {};
    EXPECT_FALSE(EncodeHotKey(action, state)) << none;
    EXPECT_EQ(action.Bytes(), before.Bytes());
  }
}

// ShowHotKey skips the leading modifier presses to find the key, takes the boxes from the stored
// flags, and names the key through NoKeyNames.
TEST(FunctionDialogs, hotKey_show_findsTheKeyAfterTheModifiers) {
  ButtonAction ctrlAltA = Template(kKindHotKey);
  ASSERT_TRUE(EncodeHotKey(ctrlAltA, {false, {true, false, true, false}, {kA, {}}}));
  HotKeyState shown = ShowHotKey(ctrlAltA, NoKeyNames{});
  EXPECT_EQ(shown.key.key, kA);
  EXPECT_EQ(shown.key.name, "A");
  EXPECT_EQ(shown.modifiers, (std::array<bool, 4>{true, false, true, false}));

  // Only modifier presses and releases: no key to show.
  ButtonAction shift = Template(kKindHotKey);
  ASSERT_TRUE(EncodeHotKey(shift, {false, {false, true, false, false}, {}}));
  shown = ShowHotKey(shift, NoKeyNames{});
  EXPECT_EQ(shown.key.key, kKeyIndexNone);
  EXPECT_EQ(shown.key.name, "");

  // None set: the key is the first event and no box shows checked.
  ButtonAction none = Template(kKindHotKey);
  none.SetHotKeyFlag(ButtonAction::kNoModifier, true);
  none.SetHotKeyFlag(ButtonAction::kAlt, true);
  ASSERT_TRUE(EncodeHotKey(none, {true, {}, {kB, {}}}));
  shown = ShowHotKey(none, NoKeyNames{});
  EXPECT_TRUE(shown.none);
  EXPECT_EQ(shown.key.key, kB);
  EXPECT_EQ(shown.modifiers, (std::array<bool, 4>{}));

  // A stored key without a name (a mouse button) is held as no key.
  ButtonAction mouse = Template(kKindHotKey);
  // Events are appended by hand after a zero count, bypassing EncodeHotKey, to show that a key the
  // names table cannot name is shown as no key.
  ActionBlock block = mouse.Action();
  (void)block.AppendEvent(kKeyIndexMouseLeft, true);
  (void)block.AppendEvent(kKeyIndexMouseLeft, false);
  mouse.SetAction(block);
  EXPECT_EQ(ShowHotKey(mouse, NoKeyNames{}).key.key, kKeyIndexNone);
}

TEST(FunctionDialogs, mouseRepeat_countChoosesEventsOrCode) {
  ButtonAction right = Template(kKindMouseRepeat);
  EncodeMouseRepeat(right, 1, 5);
  EXPECT_EQ(right.RepeatCount(), 5);
  EXPECT_EQ(right.Action().Code(), 0);
  Events tenClicks;
  for (int i = 0; i < 5; ++i) tenClicks.insert(tenClicks.end(), {{136, true}, {136, false}});
  EXPECT_EQ(EventsOf(right), tenClicks);
  EXPECT_EQ(ShowMouseRepeat(right).line, 1);
  EXPECT_EQ(ShowMouseRepeat(right).count, 5);

  // Count 0: a plain click of the button; the events stay as they were.
  ButtonAction single = right;
  EncodeMouseRepeat(single, 1, 0);
  EXPECT_EQ(single.RepeatCount(), 0);
  EXPECT_EQ(single.Action().Code(), kKeyIndexMouseRight);
  EXPECT_EQ(EventsOf(single), tenClicks);
  EXPECT_EQ(ShowMouseRepeat(single).line, 1);
  EXPECT_EQ(ShowMouseRepeat(single).count, 0);
  EXPECT_EQ(Label(kSetupMouseRepeat, single), "Right Click");

  ButtonAction many = Template(kKindMouseRepeat);
  EncodeMouseRepeat(many, 2, 25);
  EXPECT_EQ(many.RepeatCount(), kMaxRepeatCount);
  EXPECT_EQ(many.Action().EventCount(), 2 * kMaxRepeatCount);
  EXPECT_EQ(Label(kSetupMouseRepeat, many), "Middle Button");

  // A fresh template shows the left button and no count.
  EXPECT_EQ(ShowMouseRepeat(Template(kKindMouseRepeat)).line, 0);
  EXPECT_EQ(Label(kSetupMouseRepeat, Template(kKindMouseRepeat)), "Left Click");
}

// The same rule holds for a key. 25 clamps to kMaxRepeatCount, and the 40 events asserted below
// (alternating press and release of B) fix that limit at 20.
TEST(FunctionDialogs, keyRepeat_countChoosesEventsOrCode) {
  ButtonAction b = Template(kKindKeyRepeat);
  ASSERT_TRUE(EncodeKeyRepeat(b, kB, 25));
  EXPECT_EQ(b.RepeatCount(), kMaxRepeatCount);
  EXPECT_EQ(b.Action().Code(), 0);
  const Events events = EventsOf(b);
  ASSERT_EQ(events.size(), 40u);
  for (std::size_t i = 0; i < events.size(); ++i)
    EXPECT_EQ(events[i], (std::pair<int, bool>{kB, i % 2 == 0})) << i;
  KeyRepeatState shown = ShowKeyRepeat(b, NoKeyNames{});
  EXPECT_EQ(shown.key.key, kB);
  EXPECT_EQ(shown.count, kMaxRepeatCount);
  EXPECT_EQ(Label(kSetupKeyRepeat, b), "B");

  // Re-encoding the same record with count 0 switches it to the code form, storing A in the code
  // and 0 as the count.
  ASSERT_TRUE(EncodeKeyRepeat(b, kA, 0));
  EXPECT_EQ(b.Action().Code(), kA);
  EXPECT_EQ(b.RepeatCount(), 0);
  shown = ShowKeyRepeat(b, NoKeyNames{});
  EXPECT_EQ(shown.key.key, kA);
  EXPECT_EQ(shown.count, 0);

  ButtonAction empty = Template(kKindKeyRepeat);
  const ButtonAction before = empty;
  // With no key, encoding fails and leaves the record untouched, whatever count is asked for.
  EXPECT_FALSE(EncodeKeyRepeat(empty, kKeyIndexNone, 3));
  EXPECT_EQ(empty.Bytes(), before.Bytes());
}

// Labels join the checked modifiers and the key name with "+", in Ctrl, Shift, Alt, Win order. A
// modifier with no key gives just its name.
TEST(FunctionDialogs, label_hotKeyJoinsModifiersAndKeyWithPlus) {
  ButtonAction action = Template(kKindHotKey);
  ASSERT_TRUE(EncodeHotKey(action, {false, {true, true, false, false}, {kF5, {}}}));
  EXPECT_EQ(Label(kSetupHotKey, action), "Ctrl+Shift+F5");

  ButtonAction win = Template(kKindHotKey);
  ASSERT_TRUE(EncodeHotKey(win, {false, {false, false, false, true}, {}}));
  EXPECT_EQ(Label(kSetupHotKey, win), "Win");

  // None set: the key alone, whatever modifier flags are stored.
  ButtonAction none = Template(kKindHotKey);
  none.SetHotKeyFlag(ButtonAction::kNoModifier, true);
  none.SetHotKeyFlag(ButtonAction::kCtrl, true);
  ASSERT_TRUE(EncodeHotKey(none, {true, {}, {kA, {}}}));
  EXPECT_EQ(Label(kSetupHotKey, none), "A");
}

// The name is read as 16-bit units from offset 0, two bytes each. Sixteen units are written, but
// the label keeps only the first fifteen, dropping "P". Mode 3 gives empty text for the same
// record.
TEST(FunctionDialogs, label_macroNameStopsAtFifteenUnits) {
  ButtonAction macro;
  const std::u16string name = u"ABCDEFGHIJKLMNOPQRS";
  for (std::size_t i = 0; i < 16; ++i) macro.SetU16(2 * i, name[i]);
  EXPECT_EQ(Label(kSetupMacroLabel, macro), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(Label(3, macro), "");
}

// Only digits and backspace pass as typed characters. ClampNumberText returns the bound to show
// when the value lies outside [min, max], and nullopt when the text can stay. Empty text stays,
// and so does in-range text with leading zeros such as "007". Under the speed bounds "0" becomes
// "2" and "300" becomes "255". NumberEditValue reads empty text as 0.
TEST(FunctionDialogs, numberEdit_takesDigitsAndClampsAtOnce) {
  EXPECT_TRUE(NumberEditAccepts(U'7'));
  EXPECT_TRUE(NumberEditAccepts(U'\b'));
  EXPECT_FALSE(NumberEditAccepts(U'a'));
  EXPECT_FALSE(NumberEditAccepts(U'-'));
  EXPECT_FALSE(NumberEditAccepts(U' '));

  struct Case {
    const char* text;
    int min, max;
    std::optional<std::string> replaced;
  };
  const std::vector<Case> cases = {
      {"0", kMinSpeed, kMaxSpeed, "2"},          {"300", kMinSpeed, kMaxSpeed, "255"},
      {"25", 0, kMaxRepeatCount, "20"},          {"20", 0, kMaxRepeatCount, std::nullopt},
      {"", 0, kMaxRepeatCount, std::nullopt},    {"", kMinSpeed, kMaxSpeed, std::nullopt},
      {"007", 0, kMaxRepeatCount, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClampNumberText(c.text, c.min, c.max), c.replaced) << c.text;
  EXPECT_EQ(NumberEditValue("", 0), 0);
  EXPECT_EQ(NumberEditValue("12", 0), 12);
}

}  // namespace
}  // namespace qv
