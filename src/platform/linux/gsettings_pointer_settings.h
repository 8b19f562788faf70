#pragma once
// GNOME's pointer settings (and Cinnamon's copy of them) through GSettings: speed -1..1,
// accel-profile and double-click. GNOME has no wheel setting.

#include <memory>
#include <string>

#include "platform/pointer_settings_backend.h"

namespace qv::linux_pointer {

inline constexpr const char* kGnomeMouseSchema = "org.gnome.desktop.peripherals.mouse";
inline constexpr const char* kCinnamonMouseSchema = "org.cinnamon.desktop.peripherals.mouse";

// nullptr when the schema is not installed: opening a missing schema would end the process.
[[nodiscard]] std::unique_ptr<PointerSettingsBackend> CreateGSettingsPointerSettings(
    const std::string& schemaId);

}  // namespace qv::linux_pointer
