#pragma once
// Xfce's pointer settings through xfconf over D-Bus. xfsettingsd applies the "pointers"
// channel to each device (libinput speed and profile under /<device>/Properties/) and the
// "xsettings" channel's /Net/DoubleClickTime to the toolkits. Xfce has no wheel setting.

#include <memory>
#include <string>
#include <vector>

#include "platform/pointer_settings_backend.h"

namespace qv::linux_pointer {

// A pointer as the pointers channel names it, and how many profile flags its driver has.
struct XfconfPointer {
  std::string name;
  std::size_t profileFlags = 2;
};

// Xfce's channel name of an X device: letters, digits, '_' and '-' kept, spaces as '_',
// anything else left out.
[[nodiscard]] std::string XfconfDeviceName(std::string_view deviceName);

// nullptr when there is no session bus or no xfconf service on it. The pointers are the
// channel's own devices plus `pointers` (the X server's, when there is one).
[[nodiscard]] std::unique_ptr<PointerSettingsBackend> CreateXfconfPointerSettings(
    std::vector<XfconfPointer> pointers);

}  // namespace qv::linux_pointer
