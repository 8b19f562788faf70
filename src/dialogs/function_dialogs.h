#pragma once
// What the hot-key, mouse-click-repeat and keyboard-key-repeat dialogs show for a button's
// record, and how they write what the user chose back into it. No window here: the setup window
// puts these values on its controls, and the button labels read them without showing anything.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "keys/key_codes.h"
#include "platform/key_names.h"
#include "profiles/profile_record.h"

namespace qv {

// The setup window's modes; 4 names a macro for its label only.
enum SetupMode : int {
  kSetupHotKey = 0,
  kSetupMouseRepeat = 1,
  kSetupKeyRepeat = 2,
  kSetupMacroLabel = 4,
};

// A repeat count above this is cut to it.
inline constexpr int kMaxRepeatCount = 20;
inline constexpr int kMinSpeed = 2;
inline constexpr int kMaxSpeed = 255;

// The four modifier boxes in their fixed order Ctrl, Shift, Alt, Win: the flag byte each one
// keeps and the KeyIndex it presses.
inline constexpr int kModifierCount = 4;
inline constexpr std::array<ButtonAction::HotKeyFlag, kModifierCount> kModifierFlags = {
    ButtonAction::kCtrl, ButtonAction::kShift, ButtonAction::kAlt, ButtonAction::kWin};
inline constexpr std::array<KeyIndex, kModifierCount> kModifierKeys = {
    kKeyIndexLeftCtrl, kKeyIndexLeftShift, kKeyIndexLeftAlt, kKeyIndexLeftWin};

// A key as a dialog holds it: its KeyIndex and shown name. A key without a name is held as 0.
struct ShownKey {
  KeyIndex key = kKeyIndexNone;
  std::string name;
};

// The named key, or none when the layout and the key tables have no name for it.
[[nodiscard]] ShownKey ShowKey(const KeyNames& names, KeyIndex key);

struct HotKeyState {
  bool none = false;
  std::array<bool, kModifierCount> modifiers{};  // as the boxes show them
  ShownKey key;
};
[[nodiscard]] HotKeyState ShowHotKey(const ButtonAction& action, const KeyNames& names);
// False, leaving the record alone, when there is neither a key nor a modifier.
[[nodiscard]] bool EncodeHotKey(ButtonAction& action, const HotKeyState& state);

struct MouseRepeatState {
  int line = 0;  // 0 left, 1 right, 2 middle button
  int count = 0;
};
[[nodiscard]] MouseRepeatState ShowMouseRepeat(const ButtonAction& action);
void EncodeMouseRepeat(ButtonAction& action, int line, int count);

struct KeyRepeatState {
  ShownKey key;
  int count = 0;
};
[[nodiscard]] KeyRepeatState ShowKeyRepeat(const ButtonAction& action, const KeyNames& names);
// False, leaving the record alone, when no key is held.
[[nodiscard]] bool EncodeKeyRepeat(ButtonAction& action, KeyIndex key, int count);

// The label of a button whose function one of the dialogs set (modes 0, 1, 2) or a macro
// (mode 4); empty for any other mode. `uiText` gives the language's texts.
[[nodiscard]] std::u16string ButtonLabelText(int mode, const ButtonAction& action,
                                             const KeyNames& names,
                                             const std::function<std::string(int)>& uiText);

// The number edits: which typed characters they take, and the text a change must be replaced
// with to keep the value in range (none when it stays as typed).
[[nodiscard]] bool NumberEditAccepts(char32_t ch);
[[nodiscard]] std::optional<std::string> ClampNumberText(std::string_view text, int min, int max);
// The value an edit stands for; `empty` for an empty or unreadable text.
[[nodiscard]] int NumberEditValue(std::string_view text, int empty);

}  // namespace qv
