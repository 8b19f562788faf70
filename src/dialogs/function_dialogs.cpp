/*
 * Translates between a button's ButtonAction record and what the hot-key, mouse-repeat and
 * key-repeat dialogs show, and also builds button labels and checks number edits. Each Show
 * function reads the action block (a single code or a list of press and release events) together
 * with the repeat count. Each Encode function clears the events and writes them back in the layout
 * the matching Show function reads. A repeat is either a single code with count 0, or count
 * press/release pairs with the code set to 0.
 */
#include "dialogs/function_dialogs.h"

#include <algorithm>
#include <charconv>

#include "base/utf16.h"
#include "keys/key_identify.h"

namespace qv {
namespace {

// The three mouse-button texts have consecutive ids, so ButtonLabelText adds the line (0..2) to
// this.
constexpr int kTextLeftClick = 77;  // then Right Click and Middle Button
constexpr std::array<std::string_view, kModifierCount> kModifierNames = {"Ctrl", "Shift", "Alt",
                                                                         "Win"};

// Clears everything from the button index to the last event, as a fresh list of events needs.
void ClearEvents(ActionBlock& block) {
  for (std::size_t i = ActionBlock::kButtonIndex; i < ActionBlock::kSize; ++i) block.SetU8(i, 0);
}

// Example: count 3 writes six events, press then release three times. The results of AppendEvent
// are ignored.
void AppendRepeats(ActionBlock& block, KeyIndex key, int count) {
  ClearEvents(block);
  for (int i = 0; i < count; ++i) {
    (void)block.AppendEvent(key, true);
    (void)block.AppendEvent(key, false);
  }
}

int CappedCount(int count) {
  return std::clamp(count, 0, kMaxRepeatCount);
}

KeyIndex MouseButtonOfLine(int line) {
  if (line == 1) return kKeyIndexMouseRight;
  if (line == 2) return kKeyIndexMouseMiddle;
  return kKeyIndexMouseLeft;
}

int LineOfMouseButton(KeyIndex key) {
  if (key == kKeyIndexMouseRight) return 1;
  if (key == kKeyIndexMouseMiddle) return 2;
  return 0;
}

}  // namespace

ShownKey ShowKey(const KeyNames& names, KeyIndex key) {
  std::string name = KeyNameFromUsage(names, UsageFromKeyIndex(key));
  if (name.empty()) return {};
  return {key, std::move(name)};
}

HotKeyState ShowHotKey(const ButtonAction& action, const KeyNames& names) {
  HotKeyState state;
  // With kNoModifier set, every box shows off, but set still counts the modifier flags that are
  // on.
  state.none = action.HotKeyFlagSet(ButtonAction::kNoModifier);
  int set = 0;
  for (int m = 0; m < kModifierCount; ++m) {
    const bool on = action.HotKeyFlagSet(kModifierFlags[static_cast<std::size_t>(m)]);
    state.modifiers[static_cast<std::size_t>(m)] = on && !state.none;
    if (on) ++set;
  }
  const ActionBlock block = action.Action();
  const int count = block.EventCount();
  if (count != 0) {
    // The key follows the modifiers' presses; with as many events as modifier presses and
    // releases there is no key.
    int j = state.none ? 0 : set;
    // Example: Ctrl+Shift+A is stored as Ctrl down, Shift down, A down, A up, Shift up, Ctrl up.
    // That is count 6 with set 2, so j = 2 picks A. Ctrl+Shift alone gives 4 events, and 2 * 2 ==
    // 4 moves j to count.
    if (2 * j == count) j = count;
    state.key = ShowKey(names, block.Event(j));
  }
  return state;
}

bool EncodeHotKey(ButtonAction& action, const HotKeyState& state) {
  std::array<bool, kModifierCount> pressed{};
  bool anyModifier = false;
  // With none chosen, no modifier is pressed and the modifier flags are left as they were; only
  // the events change.
  if (!state.none) {
    pressed = state.modifiers;
    anyModifier = std::ranges::any_of(pressed, [](bool on) { return on; });
  }
  const KeyIndex key = state.key.key;
  if (key == kKeyIndexNone && !anyModifier) return false;
  if (!state.none) {
    for (int m = 0; m < kModifierCount; ++m) {
      action.SetHotKeyFlag(kModifierFlags[static_cast<std::size_t>(m)],
                           pressed[static_cast<std::size_t>(m)]);
    }
  }
  ActionBlock block = action.Action();
  ClearEvents(block);
  // Modifiers are pressed in Ctrl, Shift, Alt, Win order and released in reverse below, so the key
  // sits inside them. ShowHotKey reads the key at that position.
  for (int m = 0; m < kModifierCount; ++m) {
    if (pressed[static_cast<std::size_t>(m)])
      (void)block.AppendEvent(kModifierKeys[static_cast<std::size_t>(m)], true);
  }
  if (key != kKeyIndexNone) {
    (void)block.AppendEvent(key, true);
    (void)block.AppendEvent(key, false);
  }
  for (int m = kModifierCount - 1; m >= 0; --m) {
    if (pressed[static_cast<std::size_t>(m)])
      (void)block.AppendEvent(kModifierKeys[static_cast<std::size_t>(m)], false);
  }
  action.SetAction(block);
  return true;
}

MouseRepeatState ShowMouseRepeat(const ButtonAction& action) {
  const ActionBlock block = action.Action();
  const KeyIndex code = block.Code();
  // A code in the mouse-button range is a plain click with count 0. Its line is the code minus
  // kKeyIndexMouseLeft.
  if (code >= kKeyIndexMouseLeft && code <= kKeyIndexMouseMiddle) {
    return {code - kKeyIndexMouseLeft, 0};
  }
  if (block.EventCount() != 0) return {LineOfMouseButton(block.Event(0)), action.RepeatCount()};
  return {};
}

void EncodeMouseRepeat(ButtonAction& action, int line, int count) {
  const KeyIndex button = MouseButtonOfLine(line);
  // Negative counts become 0 and counts above kMaxRepeatCount are cut, so 25 becomes 20.
  count = CappedCount(count);
  action.SetRepeatCount(static_cast<std::uint8_t>(count));
  ActionBlock block = action.Action();
  if (count == 0) {
    // A count of 0 makes the button a plain click of that mouse button.
    block.SetCode(button);
  } else {
    // The code is cleared so ShowMouseRepeat reads the event list instead.
    block.SetCode(0);
    AppendRepeats(block, button, count);
  }
  action.SetAction(block);
}

KeyRepeatState ShowKeyRepeat(const ButtonAction& action, const KeyNames& names) {
  const ActionBlock block = action.Action();
  KeyRepeatState state;
  state.count = action.RepeatCount();
  KeyIndex key = kKeyIndexNone;
  // A set code takes precedence over the events and shows as count 0, matching how EncodeKeyRepeat
  // writes a count of 0.
  if (block.Code() != 0) {
    key = block.Code();
    state.count = 0;
  } else if (block.EventCount() != 0) {
    key = block.Event(0);
  }
  state.key = ShowKey(names, key);
  return state;
}

bool EncodeKeyRepeat(ButtonAction& action, KeyIndex key, int count) {
  if (key == kKeyIndexNone) return false;
  count = CappedCount(count);
  action.SetRepeatCount(static_cast<std::uint8_t>(count));
  ActionBlock block = action.Action();
  if (count == 0) {
    block.SetCode(key);
  } else {
    block.SetCode(0);
    AppendRepeats(block, key, count);
  }
  action.SetAction(block);
  return true;
}

std::u16string ButtonLabelText(int mode, const ButtonAction& action, const KeyNames& names,
                               const std::function<std::string(int)>& uiText) {
  switch (mode) {
    case kSetupMacroLabel:
      return action.MacroName();
    case kSetupMouseRepeat:
      // Only the mouse-repeat label uses uiText.
      return Utf8ToUtf16(uiText(kTextLeftClick + ShowMouseRepeat(action).line));
    case kSetupKeyRepeat:
      return Utf8ToUtf16(ShowKeyRepeat(action, names).key.name);
    case kSetupHotKey: {
      const HotKeyState state = ShowHotKey(action, names);
      std::string label;
      const auto add = [&label](std::string_view part) {
        if (!label.empty()) label += '+';
        label += part;
      };
      // The label is built from the flags directly, for example "Ctrl+Alt+F5". With kNoModifier
      // only the key name remains, and a nameless key leaves only the modifiers.
      if (!action.HotKeyFlagSet(ButtonAction::kNoModifier)) {
        for (int m = 0; m < kModifierCount; ++m) {
          if (action.HotKeyFlagSet(kModifierFlags[static_cast<std::size_t>(m)]))
            add(kModifierNames[static_cast<std::size_t>(m)]);
        }
      }
      if (!state.key.name.empty()) add(state.key.name);
      return Utf8ToUtf16(label);
    }
    default:
      return {};
  }
}

bool NumberEditAccepts(char32_t ch) {
  // Besides digits, control characters below 0x20 and DEL are accepted, so backspace still reaches
  // the edit.
  return (ch >= U'0' && ch <= U'9') || ch < 0x20 || ch == 0x7F;
}

int NumberEditValue(std::string_view text, int empty) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for int makes from_chars report an error, so the edit yields `empty`.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return empty;
  return value;
}

std::optional<std::string> ClampNumberText(std::string_view text, int min, int max) {
  // Example with min 2 and max 255: "1" becomes "2", "300" becomes "255", and "" reads as min, so
  // it returns none and stays as typed.
  const int value = NumberEditValue(text, min);
  if (value < min) return std::to_string(min);
  if (value > max) return std::to_string(max);
  return std::nullopt;
}

}  // namespace qv
