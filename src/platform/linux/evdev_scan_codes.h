#pragma once
// Linux evdev key codes as PC scan codes (set 1) with the flags of the Windows low-level keyboard
// hook, which the key tables read: keys sent with the E0 prefix carry the extended flag, and the
// media and browser keys carry extended and injected, the flags under which the key tables keep
// their multimedia names. A real keyboard sends those keys extended only, so without the injected
// flag none of them would name a multimedia function.

#include <cstdint>
#include <optional>
#include <span>

namespace qv {

inline constexpr std::uint32_t kScanFlagExtended = 0x01;
inline constexpr std::uint32_t kScanFlagMedia = 0x11;  // extended and injected

struct EvdevScanCode {
  std::uint16_t evdev = 0;
  std::uint8_t scanCode = 0;  // set 1; 241 and 242 for the two language keys
  std::uint8_t flags = 0;
};

// Every key of a 105-key keyboard, the two language keys and the media and browser keys.
[[nodiscard]] std::span<const EvdevScanCode> EvdevScanCodes();

// The row of an evdev code; none for a key the table does not know.
[[nodiscard]] std::optional<EvdevScanCode> ScanCodeFromEvdev(std::uint32_t evdev);

// The same for an X keycode, which is the evdev code plus 8.
[[nodiscard]] std::optional<EvdevScanCode> ScanCodeFromXKeycode(std::uint32_t keycode);

// The evdev code of a plain or extended key (media keys have no layout name to ask for); none
// for a key the table does not know.
[[nodiscard]] std::optional<std::uint16_t> EvdevFromScanCode(std::uint32_t scanCode, bool extended);

}  // namespace qv
