/*
 * Translates Linux evdev key codes into PC set-1 scan codes with hook flags, and back, through one
 * constant table. Every lookup is a linear search of that table. ScanCodeFromXKeycode removes the
 * X server's offset of 8 and then uses the evdev search. EvdevFromScanCode matches both the scan
 * code and the flags column, so it can return plain and extended rows but never media rows.
 * EvdevScanCodes hands out the whole table to callers that walk it.
 */
#include "platform/linux/evdev_scan_codes.h"

#include <linux/input-event-codes.h>

#include <array>

namespace qv {
namespace {

// The flags column of each row holds exactly one of these three values, and EvdevFromScanCode
// compares it for equality, not as a bit mask.
constexpr std::uint8_t kPlain = 0;
constexpr std::uint8_t kExt = kScanFlagExtended;
// 0x11 equals neither kPlain nor kExt, so the reverse lookup can never reach a media row; media
// keys are found only from their evdev code.
constexpr std::uint8_t kMedia = kScanFlagMedia;

// clang-format off
constexpr std::array kTable = {
    // Evdev codes 1..83 are the plain set-1 codes themselves.
    EvdevScanCode{KEY_ESC, 0x01, kPlain},
    EvdevScanCode{KEY_1, 0x02, kPlain},          EvdevScanCode{KEY_2, 0x03, kPlain},
    EvdevScanCode{KEY_3, 0x04, kPlain},          EvdevScanCode{KEY_4, 0x05, kPlain},
    EvdevScanCode{KEY_5, 0x06, kPlain},          EvdevScanCode{KEY_6, 0x07, kPlain},
    EvdevScanCode{KEY_7, 0x08, kPlain},          EvdevScanCode{KEY_8, 0x09, kPlain},
    EvdevScanCode{KEY_9, 0x0A, kPlain},          EvdevScanCode{KEY_0, 0x0B, kPlain},
    EvdevScanCode{KEY_MINUS, 0x0C, kPlain},      EvdevScanCode{KEY_EQUAL, 0x0D, kPlain},
    EvdevScanCode{KEY_BACKSPACE, 0x0E, kPlain},  EvdevScanCode{KEY_TAB, 0x0F, kPlain},
    EvdevScanCode{KEY_Q, 0x10, kPlain},          EvdevScanCode{KEY_W, 0x11, kPlain},
    EvdevScanCode{KEY_E, 0x12, kPlain},          EvdevScanCode{KEY_R, 0x13, kPlain},
    EvdevScanCode{KEY_T, 0x14, kPlain},          EvdevScanCode{KEY_Y, 0x15, kPlain},
    EvdevScanCode{KEY_U, 0x16, kPlain},          EvdevScanCode{KEY_I, 0x17, kPlain},
    EvdevScanCode{KEY_O, 0x18, kPlain},          EvdevScanCode{KEY_P, 0x19, kPlain},
    EvdevScanCode{KEY_LEFTBRACE, 0x1A, kPlain},  EvdevScanCode{KEY_RIGHTBRACE, 0x1B, kPlain},
    EvdevScanCode{KEY_ENTER, 0x1C, kPlain},      EvdevScanCode{KEY_LEFTCTRL, 0x1D, kPlain},
    EvdevScanCode{KEY_A, 0x1E, kPlain},          EvdevScanCode{KEY_S, 0x1F, kPlain},
    EvdevScanCode{KEY_D, 0x20, kPlain},          EvdevScanCode{KEY_F, 0x21, kPlain},
    EvdevScanCode{KEY_G, 0x22, kPlain},          EvdevScanCode{KEY_H, 0x23, kPlain},
    EvdevScanCode{KEY_J, 0x24, kPlain},          EvdevScanCode{KEY_K, 0x25, kPlain},
    EvdevScanCode{KEY_L, 0x26, kPlain},          EvdevScanCode{KEY_SEMICOLON, 0x27, kPlain},
    EvdevScanCode{KEY_APOSTROPHE, 0x28, kPlain}, EvdevScanCode{KEY_GRAVE, 0x29, kPlain},
    EvdevScanCode{KEY_LEFTSHIFT, 0x2A, kPlain},  EvdevScanCode{KEY_BACKSLASH, 0x2B, kPlain},
    EvdevScanCode{KEY_Z, 0x2C, kPlain},          EvdevScanCode{KEY_X, 0x2D, kPlain},
    EvdevScanCode{KEY_C, 0x2E, kPlain},          EvdevScanCode{KEY_V, 0x2F, kPlain},
    EvdevScanCode{KEY_B, 0x30, kPlain},          EvdevScanCode{KEY_N, 0x31, kPlain},
    EvdevScanCode{KEY_M, 0x32, kPlain},          EvdevScanCode{KEY_COMMA, 0x33, kPlain},
    EvdevScanCode{KEY_DOT, 0x34, kPlain},        EvdevScanCode{KEY_SLASH, 0x35, kPlain},
    // The Windows hook reports the right Shift with the E0 flag, and the key tables expect it so.
    EvdevScanCode{KEY_RIGHTSHIFT, 0x36, kExt},   EvdevScanCode{KEY_KPASTERISK, 0x37, kPlain},
    EvdevScanCode{KEY_LEFTALT, 0x38, kPlain},    EvdevScanCode{KEY_SPACE, 0x39, kPlain},
    EvdevScanCode{KEY_CAPSLOCK, 0x3A, kPlain},
    EvdevScanCode{KEY_F1, 0x3B, kPlain},         EvdevScanCode{KEY_F2, 0x3C, kPlain},
    EvdevScanCode{KEY_F3, 0x3D, kPlain},         EvdevScanCode{KEY_F4, 0x3E, kPlain},
    EvdevScanCode{KEY_F5, 0x3F, kPlain},         EvdevScanCode{KEY_F6, 0x40, kPlain},
    EvdevScanCode{KEY_F7, 0x41, kPlain},         EvdevScanCode{KEY_F8, 0x42, kPlain},
    EvdevScanCode{KEY_F9, 0x43, kPlain},         EvdevScanCode{KEY_F10, 0x44, kPlain},
    // Windows reports Num Lock with the E0 flag and Pause without it, both on 0x45.
    EvdevScanCode{KEY_NUMLOCK, 0x45, kExt},      EvdevScanCode{KEY_SCROLLLOCK, 0x46, kPlain},
    EvdevScanCode{KEY_KP7, 0x47, kPlain},        EvdevScanCode{KEY_KP8, 0x48, kPlain},
    EvdevScanCode{KEY_KP9, 0x49, kPlain},        EvdevScanCode{KEY_KPMINUS, 0x4A, kPlain},
    EvdevScanCode{KEY_KP4, 0x4B, kPlain},        EvdevScanCode{KEY_KP5, 0x4C, kPlain},
    EvdevScanCode{KEY_KP6, 0x4D, kPlain},        EvdevScanCode{KEY_KPPLUS, 0x4E, kPlain},
    EvdevScanCode{KEY_KP1, 0x4F, kPlain},        EvdevScanCode{KEY_KP2, 0x50, kPlain},
    EvdevScanCode{KEY_KP3, 0x51, kPlain},        EvdevScanCode{KEY_KP0, 0x52, kPlain},
    EvdevScanCode{KEY_KPDOT, 0x53, kPlain},
    EvdevScanCode{KEY_102ND, 0x56, kPlain},
    EvdevScanCode{KEY_F11, 0x57, kPlain},        EvdevScanCode{KEY_F12, 0x58, kPlain},
    // The E0 keys.
    EvdevScanCode{KEY_KPENTER, 0x1C, kExt},      EvdevScanCode{KEY_RIGHTCTRL, 0x1D, kExt},
    EvdevScanCode{KEY_KPSLASH, 0x35, kExt},      EvdevScanCode{KEY_SYSRQ, 0x37, kExt},
    EvdevScanCode{KEY_RIGHTALT, 0x38, kExt},     EvdevScanCode{KEY_PAUSE, 0x45, kPlain},
    EvdevScanCode{KEY_HOME, 0x47, kExt},         EvdevScanCode{KEY_UP, 0x48, kExt},
    EvdevScanCode{KEY_PAGEUP, 0x49, kExt},       EvdevScanCode{KEY_LEFT, 0x4B, kExt},
    EvdevScanCode{KEY_RIGHT, 0x4D, kExt},        EvdevScanCode{KEY_END, 0x4F, kExt},
    EvdevScanCode{KEY_DOWN, 0x50, kExt},         EvdevScanCode{KEY_PAGEDOWN, 0x51, kExt},
    EvdevScanCode{KEY_INSERT, 0x52, kExt},       EvdevScanCode{KEY_DELETE, 0x53, kExt},
    EvdevScanCode{KEY_LEFTMETA, 0x5B, kExt},     EvdevScanCode{KEY_RIGHTMETA, 0x5C, kExt},
    EvdevScanCode{KEY_COMPOSE, 0x5D, kExt},
    // The language keys of Korean keyboards, as Windows numbers them.
    EvdevScanCode{KEY_HANJA, 0xF1, kExt},        EvdevScanCode{KEY_HANGEUL, 0xF2, kExt},
    // Media and browser keys.
    EvdevScanCode{KEY_PREVIOUSSONG, 0x10, kMedia}, EvdevScanCode{KEY_NEXTSONG, 0x19, kMedia},
    EvdevScanCode{KEY_MUTE, 0x20, kMedia},         EvdevScanCode{KEY_CALC, 0x21, kMedia},
    EvdevScanCode{KEY_PLAYPAUSE, 0x22, kMedia},    EvdevScanCode{KEY_STOPCD, 0x24, kMedia},
    EvdevScanCode{KEY_VOLUMEDOWN, 0x2E, kMedia},   EvdevScanCode{KEY_VOLUMEUP, 0x30, kMedia},
    EvdevScanCode{KEY_HOMEPAGE, 0x32, kMedia},     EvdevScanCode{KEY_SEARCH, 0x65, kMedia},
    EvdevScanCode{KEY_BOOKMARKS, 0x66, kMedia},    EvdevScanCode{KEY_REFRESH, 0x67, kMedia},
    EvdevScanCode{KEY_STOP, 0x68, kMedia},         EvdevScanCode{KEY_FORWARD, 0x69, kMedia},
    EvdevScanCode{KEY_BACK, 0x6A, kMedia},         EvdevScanCode{KEY_COMPUTER, 0x6B, kMedia},
    EvdevScanCode{KEY_MAIL, 0x6C, kMedia},         EvdevScanCode{KEY_MEDIA, 0x6D, kMedia},
};
// clang-format on

}  // namespace

// The span views kTable, which has static storage, so it stays valid for the whole run of the
// program.
std::span<const EvdevScanCode> EvdevScanCodes() {
  return kTable;
}

// Returns a copy of the first matching row. For example, KEY_RIGHTSHIFT gives scan code 0x36 with
// the extended flag, following the table's row for that key.
std::optional<EvdevScanCode> ScanCodeFromEvdev(std::uint32_t evdev) {
  for (const EvdevScanCode& row : kTable) {
    if (row.evdev == evdev) return row;
  }
  return std::nullopt;
}

// X keycode 9 becomes evdev 1 (KEY_ESC), which gives scan code 0x01, plain.
std::optional<EvdevScanCode> ScanCodeFromXKeycode(std::uint32_t keycode) {
  constexpr std::uint32_t kXKeycodeOffset = 8;
  // The subtraction is unsigned, so keycodes 0..7 would wrap to huge values; they are refused
  // here.
  if (keycode < kXKeycodeOffset) return std::nullopt;
  return ScanCodeFromEvdev(keycode - kXKeycodeOffset);
}

// Several scan codes appear twice, and the flag picks the row. Scan code 0x1C is Enter when plain
// and keypad Enter when extended. Scan code 0x45 is Pause when plain and Num Lock when extended.
std::optional<std::uint16_t> EvdevFromScanCode(std::uint32_t scanCode, bool extended) {
  for (const EvdevScanCode& row : kTable) {
    // With scan 0x20 and extended set, the wanted flags are 0x01. KEY_D has 0 and KEY_MUTE has
    // 0x11, so neither matches.
    if (row.scanCode == scanCode && row.flags == (extended ? kExt : kPlain)) {
      return row.evdev;
    }
  }
  // Also reached for codes the table skips, such as plain 0x54 and 0x55.
  return std::nullopt;
}

}  // namespace qv
