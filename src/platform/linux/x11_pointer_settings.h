#pragma once
// A plain X11 session: speed and acceleration profile of every libinput pointer, through the
// driver's XInput properties (XChangePointerControl does nothing on libinput devices). X has
// no double-click or wheel setting of its own. A pointer that is added or enabled later (a
// re-plugged mouse, a resume) starts with the driver's defaults, so the last values read or
// written are given to it on a thread that watches the device list.

#include <memory>

#include "platform/linux/x11_pointer_devices.h"
#include "platform/pointer_settings_backend.h"

namespace qv::linux_pointer {

// nullptr when the display cannot be opened or has no XInput 2. With watch, a second
// connection follows added devices.
[[nodiscard]] std::unique_ptr<PointerSettingsBackend> CreateX11PointerSettings(
    const char* displayName = nullptr, bool watch = true);

}  // namespace qv::linux_pointer
