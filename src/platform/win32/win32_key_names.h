#pragma once
// Key names from the active keyboard layout through GetKeyNameTextW: "A" for scan 0x10 on a
// French layout.

#include <memory>

#include "platform/key_names.h"

namespace qv::win32 {

[[nodiscard]] std::unique_ptr<KeyNames> CreateWin32KeyNames();

}  // namespace qv::win32
