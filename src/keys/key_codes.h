#pragma once
// The KeyIndex: one byte that names a key or mouse button in every ActionBlock, and the HID
// usage that identifies each index. Pure data, no state.

#include <array>
#include <cstdint>

namespace qv {

// 0..141 name a key or mouse button; 0 is "no key".
using KeyIndex = std::uint8_t;

// A HID usage: below 0x100 from the Keyboard/Keypad page (0x07); with bit 15 set, 0x8000 plus a
// usage of the Consumer page (0x0C); 0 is "none".
using KeyUsage = std::uint16_t;

inline constexpr int kKeyIndexCount = 142;
inline constexpr KeyUsage kNoUsage = 0;
inline constexpr KeyUsage kConsumerUsageBit = 0x8000;

// Indices with a fixed role in the button functions and the function dialogs.
inline constexpr KeyIndex kKeyIndexNone = 0;
inline constexpr KeyIndex kKeyIndexSpace = 57;
inline constexpr KeyIndex kKeyIndexF4 = 72;
inline constexpr KeyIndex kKeyIndexLeftCtrl = 127;
inline constexpr KeyIndex kKeyIndexRightCtrl = 128;
inline constexpr KeyIndex kKeyIndexLeftShift = 129;
inline constexpr KeyIndex kKeyIndexRightShift = 130;
inline constexpr KeyIndex kKeyIndexLeftAlt = 131;
inline constexpr KeyIndex kKeyIndexRightAlt = 132;
inline constexpr KeyIndex kKeyIndexLeftWin = 133;
inline constexpr KeyIndex kKeyIndexRightWin = 134;
inline constexpr KeyIndex kKeyIndexMouseLeft = 135;
inline constexpr KeyIndex kKeyIndexMouseRight = 136;
inline constexpr KeyIndex kKeyIndexMouseMiddle = 137;
inline constexpr KeyIndex kKeyIndexMouseBack = 138;
inline constexpr KeyIndex kKeyIndexMouseForward = 139;

// The usage of every byte value a KeyIndex field can hold. Mouse buttons and the indices
// without a key carry kNoUsage; so does every byte beyond the index range (142..255).
// clang-format off
inline constexpr std::array<KeyUsage, 256> KeyUsageTable = {
    kNoUsage,                                                        //   0 no key
    0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,      //   1..10  A..J
    0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,      //  11..20  K..T
    0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,                              //  21..26  U..Z
    0x35,                                                            //  27 grave accent, tilde
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,      //  28..37  1..9, 0
    0x2D,                                                            //  38 minus
    0x2E,                                                            //  39 equals
    kNoUsage,                                                        //  40 no key
    0x2A,                                                            //  41 Backspace
    0x2B,                                                            //  42 Tab
    0x2F,                                                            //  43 left bracket
    0x30,                                                            //  44 right bracket
    0x31,                                                            //  45 backslash
    0x39,                                                            //  46 Caps Lock
    0x33,                                                            //  47 semicolon
    0x34,                                                            //  48 apostrophe
    0x32,                                                            //  49 non-US number sign
    0x28,                                                            //  50 Enter
    0x64,                                                            //  51 non-US backslash
    0x36,                                                            //  52 comma
    0x37,                                                            //  53 full stop
    0x38,                                                            //  54 slash
    kNoUsage, kNoUsage,                                              //  55, 56 no key
    0x2C,                                                            //  57 Space
    0x49,                                                            //  58 Insert
    0x4C,                                                            //  59 Delete
    0x50,                                                            //  60 Left arrow
    0x4F,                                                            //  61 Right arrow
    0x52,                                                            //  62 Up arrow
    0x51,                                                            //  63 Down arrow
    0x4A,                                                            //  64 Home
    0x4D,                                                            //  65 End
    0x4B,                                                            //  66 Page Up
    0x4E,                                                            //  67 Page Down
    0x29,                                                            //  68 Escape
    0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,                              //  69..74  F1..F6
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45,                              //  75..80  F7..F12
    0x46,                                                            //  81 Print Screen
    0x47,                                                            //  82 Scroll Lock
    0x48,                                                            //  83 Pause
    0x65,                                                            //  84 Application
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  //  85..91 no key
    0x53,                                                            //  92 Num Lock
    0x62,                                                            //  93 keypad 0
    0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61,            //  94..102 keypad 1..9
    0x54,                                                            // 103 keypad slash
    0x55,                                                            // 104 keypad asterisk
    0x63,                                                            // 105 keypad full stop
    0x56,                                                            // 106 keypad minus
    0x57,                                                            // 107 keypad plus
    0x58,                                                            // 108 keypad Enter
    0x8224, 0x8225, 0x8226, 0x8227,                                  // 109..112 browser Back, Forward, Stop, Refresh
    0x8221,                                                          // 113 browser Search
    0x822A,                                                          // 114 browser Bookmarks
    0x8223,                                                          // 115 browser Home
    0x818A,                                                          // 116 e-mail reader
    0x80E2,                                                          // 117 Mute
    0x80EA,                                                          // 118 Volume down
    0x80E9,                                                          // 119 Volume up
    0x80CD,                                                          // 120 Play/Pause
    0x80CC,                                                          // 121 Stop/Eject
    0x80B6,                                                          // 122 previous track
    0x80B5,                                                          // 123 next track
    0x8183,                                                          // 124 media select
    0x8194,                                                          // 125 my computer
    0x8192,                                                          // 126 calculator
    0xE0, 0xE4,                                                      // 127, 128 left, right Ctrl
    0xE1, 0xE5,                                                      // 129, 130 left, right Shift
    0xE2, 0xE6,                                                      // 131, 132 left, right Alt
    0xE3, 0xE7,                                                      // 133, 134 left, right Win
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,                // 135..139 mouse left, right, middle, back, forward
    kNoUsage, kNoUsage,                                              // 140, 141 no key
    // 142..255: beyond the index range.
    kNoUsage, kNoUsage,                                                              // 142, 143
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 144..151
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 152..159
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 160..167
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 168..175
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 176..183
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 184..191
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 192..199
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 200..207
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 208..215
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 216..223
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 224..231
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 232..239
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 240..247
    kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage, kNoUsage,  // 248..255
};
// clang-format on

// The first index whose usage equals usage; kKeyIndexNone for kNoUsage and for a usage that
// no index carries.
[[nodiscard]] KeyIndex KeyIndexFromUsage(KeyUsage usage);

// The usage of index; kNoUsage for mouse buttons, indices without a key and bytes beyond the
// index range.
[[nodiscard]] KeyUsage UsageFromKeyIndex(KeyIndex index);

}  // namespace qv
