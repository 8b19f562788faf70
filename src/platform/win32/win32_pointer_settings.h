#pragma once
// The Windows mouse settings through SystemParametersInfoW, in the profile's own units (the
// speed is Windows' own 1..20 scale). Every change is stored in the user's profile and
// broadcast to the running programs.

#include <memory>

#include "platform/pointer_settings_backend.h"

namespace qv::win32 {

[[nodiscard]] std::unique_ptr<PointerSettingsBackend> CreateWin32PointerSettings();

}  // namespace qv::win32
