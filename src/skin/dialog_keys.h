#pragma once
// Return and Escape in the skinned dialogs: each stands for one of the dialog's own controls
// and acts as a click on it, so the keyboard does exactly what the mouse would.

#include <span>
#include <string_view>

#include "skin/skin.h"

namespace qv {

// The first control of `names` that the skin has, shown and enabled; nullptr when none is.
[[nodiscard]] TSkinButton* DialogKeyControl(TSkin& skin, std::span<const std::string_view> names);

}  // namespace qv
