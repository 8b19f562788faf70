#pragma once
// KDE Plasma's pointer settings. Speed and acceleration: on Wayland, KWin's input devices over
// D-Bus (KWin keeps them in kcminputrc itself); on X11, kcminputrc's [Mouse] keys for the next
// login and the libinput X properties for now. Double-click time and wheel lines: kdeglobals
// [KDE], then KGlobalSettings' notifyChange so running programs read them again. KDE has no
// page-per-notch wheel setting.

#include <filesystem>
#include <memory>

#include "platform/pointer_settings_backend.h"

namespace qv::linux_pointer {

enum class KdeSession { Wayland, X11 };

// nullptr when there is no session bus, or on Wayland when KWin is not on it. configHome is
// the folder of kdeglobals and kcminputrc; empty means $XDG_CONFIG_HOME or ~/.config.
[[nodiscard]] std::unique_ptr<PointerSettingsBackend> CreateKdePointerSettings(
    KdeSession session, std::filesystem::path configHome = {});

}  // namespace qv::linux_pointer
