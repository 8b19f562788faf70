#pragma once
// The key codes the mouse receives in place of KeyIndex values. For keyboard keys the code is
// the key's location number on the standard PC keyboard; consumer functions and mouse buttons
// have codes of their own above that range.

#include <array>
#include <cstdint>
#include <optional>

#include "keys/key_codes.h"

namespace qv {

using DeviceKeyCode = std::uint8_t;

// Bytes beyond the KeyIndex range (142..255) have no device key code: what to send for them
// is the caller's decision. Index 0 ("no key") does have one: 0.
inline constexpr std::optional<DeviceKeyCode> kNoDeviceKeyCode = std::nullopt;

// clang-format off
inline constexpr std::array<std::optional<DeviceKeyCode>, 256> DeviceKeyCodeTable = {
    0,                                                  //   0 none
    31, 50, 48, 33, 19, 34, 35, 36, 24, 37, 38, 39, 52, //   1..13  A..M
    51, 25, 26, 17, 20, 32, 21, 23, 49, 18, 47, 22, 46, //  14..26  N..Z
    1,                                                  //  27 grave accent
    2, 3, 4, 5, 6, 7, 8, 9, 10, 11,                     //  28..37  1..9, 0
    12, 13,                                             //  38, 39 minus, equals
    14,                                                 //  40 none
    15, 16,                                             //  41, 42 Backspace, Tab
    27, 28, 29,                                         //  43..45 left bracket, right bracket, backslash
    30,                                                 //  46 Caps Lock
    40, 41,                                             //  47, 48 semicolon, apostrophe
    42,                                                 //  49 non-US number sign
    43,                                                 //  50 Enter
    45,                                                 //  51 non-US backslash
    53, 54, 55,                                         //  52..54 comma, period, slash
    56, 59,                                             //  55, 56 none
    61,                                                 //  57 Space
    75, 76,                                             //  58, 59 Insert, Delete
    79, 89, 83, 84,                                     //  60..63 Left, Right, Up, Down arrow
    80, 81, 85, 86,                                     //  64..67 Home, End, Page Up, Page Down
    110,                                                //  68 Escape
    112, 113, 114, 115, 116, 117,                       //  69..74 F1..F6
    118, 119, 120, 121, 122, 123,                       //  75..80 F7..F12
    124, 125, 126,                                      //  81..83 Print Screen, Scroll Lock, Pause
    129,                                                //  84 Application
    130, 131, 132, 133, 134, 135,                       //  85..90 none
    107,                                                //  91 none
    90,                                                 //  92 Num Lock
    99, 93, 98, 103, 92, 97, 102, 91, 96, 101,          //  93..102 keypad 0..9
    95, 100, 104, 105, 106, 108,                        // 103..108 keypad slash, asterisk, period, minus, plus, Enter
    150, 151, 152, 153, 154, 155, 156, 157, 158,        // 109..117 browser Back .. Mute
    159, 160, 161, 162, 163, 164, 165, 166, 167,        // 118..126 Volume down .. calculator
    58, 64,                                             // 127, 128 left, right Control
    44, 57,                                             // 129, 130 left, right Shift
    60, 62,                                             // 131, 132 left, right Alt
    127, 128,                                           // 133, 134 left, right GUI
    181, 182, 183, 184, 185,                            // 135..139 mouse left, right, middle, back, forward
    136, 137,                                           // 140, 141 none
    // 142..255: beyond the index range.
    kNoDeviceKeyCode, kNoDeviceKeyCode,                                                  // 142, 143
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 144..147
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 148..151
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 152..155
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 156..159
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 160..163
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 164..167
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 168..171
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 172..175
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 176..179
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 180..183
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 184..187
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 188..191
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 192..195
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 196..199
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 200..203
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 204..207
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 208..211
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 212..215
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 216..219
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 220..223
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 224..227
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 228..231
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 232..235
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 236..239
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 240..243
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 244..247
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 248..251
    kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode, kNoDeviceKeyCode,              // 252..255
};
// clang-format on

// The code the mouse receives for index; kNoDeviceKeyCode for a byte beyond the index range.
[[nodiscard]] std::optional<DeviceKeyCode> DeviceKeyCodeFromKeyIndex(KeyIndex index);

}  // namespace qv
