#pragma once
// Key names from the keyboard layout through libxkbcommon: the running X server's layout where
// one can be reached, else the layout named by the XKB_DEFAULT_* variables. A key's name is the
// character of its first level in the current group, upper-cased; keys without a printable
// character (Space, function keys, keypad, dead keys) have none, so the key tables' own names
// show for them.

#include <memory>

#include "platform/key_names.h"

namespace qv {

// None when neither an X server's layout nor XKB_DEFAULT_LAYOUT is there to read.
[[nodiscard]] std::unique_ptr<KeyNames> CreateLayoutKeyNames();

}  // namespace qv
