#pragma once
// How a profile becomes device commands: the device encodings of the DPI steps, lighting and
// colours, the key code translation, and the commands of one button's action. Pure functions;
// the order in which the commands go out is the download's business.
//
// Values that only an imported file can hold are never used as indices: an event count above
// 40 counts as 40, a key index above 141 is sent as key code 0, a DPI step above 5 as step 5,
// a breath speed above 2 as 2, a light level above 3 as 3, a selected level above 5 as its
// effective level (mod 3); a palette index past the palette shows the level's own colour.

#include <cstdint>
#include <vector>

#include "device/device_command.h"
#include "profiles/profile_record.h"

namespace qv {

[[nodiscard]] std::uint8_t DpiStepCode(std::uint8_t dpiStep);
[[nodiscard]] std::uint8_t DeviceKeyCodeOrZero(std::uint8_t keyIndex);

struct LightCodes {
  std::uint8_t light = 0;
  std::uint8_t breath = 0;
};
[[nodiscard]] LightCodes LightCodesFor(const ProfileRecord& profile);

// The level the mouse is told to start in.
[[nodiscard]] std::uint8_t SentSelectedLevel(const ProfileRecord& profile);

struct LevelColourBytes {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const LevelColourBytes&) const = default;
};
// A COLORREF (0x00BBGGRR) in the indicator's 0..9 steps, blue weighted as the LED needs it.
[[nodiscard]] LevelColourBytes ScaleColour(std::uint32_t colorref);

// The 0xB2 command of device level 0..5; levels 3..5 repeat the record's levels 0..2.
[[nodiscard]] DeviceCommand LevelColourCommand(const ProfileRecord& profile, std::uint8_t level);

[[nodiscard]] DeviceCommand RateAndLightCommand(std::uint8_t rateCode, LightCodes codes);

// The commands that give button 0..6 its action: one 0x53 (a single key or the built-in
// function), or 0x51 chunks of the event sequence followed by the 0x52 commit.
[[nodiscard]] std::vector<DeviceCommand> ButtonActionCommands(const ActionBlock& action,
                                                              std::uint8_t button);

}  // namespace qv
