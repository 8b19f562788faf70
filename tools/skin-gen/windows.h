#pragma once
// The description of every window of the default skin.

#include <vector>

#include "layout.h"

namespace skingen {

// Every skinned window, frames and pages, in the order they are written.
[[nodiscard]] std::vector<Window> AllWindows();

}  // namespace skingen
