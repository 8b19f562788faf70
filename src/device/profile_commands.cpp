/*
 * Turns profile record values into the mouse's byte codes and commands. Each value is clamped or
 * reduced before it indexes a code table, a COLORREF becomes the indicator's colour steps, and one
 * button's action becomes either a single command or chunks closed by a commit. Nothing here
 * sends; every result comes back as a value.
 */
#include "device/profile_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "keys/device_key_codes.h"

namespace qv {
namespace {

// The largest record values the code tables have a code for; larger ones count as these.
constexpr std::uint8_t kMaxDpiStep = kDpiStepCodes.size() - 1;
// Minus two because breath index 0 is the code for no breathing and speed s uses index s + 1.
constexpr std::uint8_t kMaxBreathSpeed = kBreathCodes.size() - 2;
constexpr std::uint8_t kMaxLightLevel = kLightCodes.size() - 1;
constexpr std::uint8_t kMaxSelectedLevel = 5;
static_assert(kMaxDpiStep == 5 && kMaxBreathSpeed == 2 && kMaxLightLevel == 3);
static_assert(kBreathingLightIndex <= kMaxLightLevel);

// Truncating division: only 255 gives 9, 254 gives 8, and 0..28 give 0.
std::uint8_t ColourStep(std::uint32_t channel) {
  return static_cast<std::uint8_t>(9 * channel / 255);
}

// A non-zero step never scales down to 0: value 1 with factor 0.5 floors to 0 and is sent as 1, so
// a lit channel stays lit.
std::uint8_t ScaleChannel(std::uint8_t value, float factor) {
  if (value == 0) return 0;
  const auto scaled = static_cast<std::uint8_t>(std::floor(static_cast<float>(value) * factor));
  return scaled == 0 ? 1 : scaled;
}

}  // namespace

std::uint8_t DpiStepCode(std::uint8_t dpiStep) {
  return kDpiStepCodes[std::min(dpiStep, kMaxDpiStep)];
}

// A key index whose table entry has no code is sent as 0.
std::uint8_t DeviceKeyCodeOrZero(std::uint8_t keyIndex) {
  return DeviceKeyCodeTable[keyIndex].value_or(0);
}

LightCodes LightCodesFor(const ProfileRecord& profile) {
  std::uint8_t lightIndex = std::min(profile.LightLevel(), kMaxLightLevel);
  std::uint8_t breathIndex = 0;
  // Breathing overrides the light level and takes the breath code of its speed; the flag bit is
  // ORed in either way.
  if (profile.BreathMode() != 0) {
    lightIndex = kBreathingLightIndex;
    breathIndex = static_cast<std::uint8_t>(std::min(profile.BreathSpeed(), kMaxBreathSpeed) + 1);
  }
  LightCodes codes{kLightCodes[lightIndex], kBreathCodes[breathIndex]};
  if (profile.LightFlag() != 0) codes.light |= kLightFlagBit;
  return codes;
}

std::uint8_t SentSelectedLevel(const ProfileRecord& profile) {
  const std::uint8_t level = profile.SelectedLevel();
  // Levels 0..5 pass unchanged; a larger one is reduced modulo kUsedDpiLevelCount.
  return level <= kMaxSelectedLevel ? level : static_cast<std::uint8_t>(level % kUsedDpiLevelCount);
}

LevelColourBytes ScaleColour(std::uint32_t colorref) {
  const std::uint8_t r9 = ColourStep(colorref & 0xFF);
  const std::uint8_t g9 = ColourStep((colorref >> 8) & 0xFF);
  const std::uint8_t b9 = ColourStep((colorref >> 16) & 0xFF);
  // With red and green both 0, blue is sent at its plain step, with no weighting.
  if (r9 == 0 && g9 == 0) return {0, 0, b9};
  // Single precision on purpose: the firmware's colour tables were made with it.
  float fr = static_cast<float>(r9) / 9.0f;
  float fg = static_cast<float>(g9) / 9.0f;
  float fb = 1.5f * static_cast<float>(b9) / 9.0f;
  // Blue steps above 6 exceed 1 once weighted. For white, all steps are 9, fb is 1.5, k is 0.5,
  // and floor(9 × 0.5) gives red 4, green 4, blue 9.
  if (fb > 1.0f) {
    const float k = 2.0f - fb;
    fr *= k;
    fg *= k;
    fb = 1.0f;
  }
  return {ScaleChannel(r9, fr), ScaleChannel(g9, fg), ScaleChannel(b9, fb)};
}

DeviceCommand LevelColourCommand(const ProfileRecord& profile, std::uint8_t level) {
  // The level byte goes out unchanged; only the record level it takes its colour and DPI step from
  // is reduced.
  const int source = level % kUsedDpiLevelCount;
  const LevelColourBytes colour = ScaleColour(LevelColour(profile, source));
  const std::uint8_t dpiCode = DpiStepCode(profile.Level(source).dpiStep);
  return DeviceCommand(CommandByte::LevelColour,
                       {level, colour.red, colour.green, colour.blue, dpiCode});
}

DeviceCommand RateAndLightCommand(std::uint8_t rateCode, LightCodes codes) {
  return DeviceCommand(CommandByte::RateAndLight, {rateCode, codes.light, codes.breath, 0, 0});
}

std::vector<DeviceCommand> ButtonActionCommands(const ActionBlock& action, std::uint8_t button) {
  if (action.Code() != 0) {
    // The single-key form carries a marker, its check byte and the translated key code.
    return {DeviceCommand(CommandByte::SingleAction,
                          {button, kSingleActionMarker, CheckByteFor(kSingleActionMarker),
                           DeviceKeyCodeOrZero(action.Code()), 0})};
  }
  const auto count = static_cast<std::uint8_t>(action.UsedEventCount());
  // No key code and no events still sends a SingleAction, with every parameter but the button
  // zero.
  if (count == 0) return {DeviceCommand(CommandByte::SingleAction, {button, 0, 0, 0, 0})};

  // Works on a copy so the record keeps its own header fields; the button, event count and check
  // byte are rewritten for sending.
  ActionBlock sent = action;
  sent.SetButtonIndex(button);
  sent.SetEventCount(count);
  sent.SetCheckByte(CheckByteFor(count));
  const std::size_t payloadSize = kActionPayloadHeader + count;
  std::vector<DeviceCommand> commands;
  // The first parameter of each chunk is its offset into the payload, which starts at
  // kButtonIndex; the last chunk's unused parameters stay zero.
  for (std::size_t offset = 0; offset < payloadSize; offset += kActionChunkSize) {
    CommandParams params{static_cast<std::uint8_t>(offset), 0, 0, 0, 0};
    for (std::size_t i = 0; i < kActionChunkSize && offset + i < payloadSize; ++i) {
      const std::uint8_t byte = sent.U8(ActionBlock::kButtonIndex + offset + i);
      // Chunks that start at or past the header have their bytes translated to device key codes;
      // chunks starting inside the header go as they are.
      params[1 + i] = offset >= kActionPayloadHeader ? DeviceKeyCodeOrZero(byte) : byte;
    }
    commands.emplace_back(CommandByte::ActionChunk, params);
  }
  // The commit comes after the last chunk, so it closes the whole sequence.
  commands.emplace_back(CommandByte::ActionCommit, CommandParams{kCommitMarker, 0, 0, 0, 0});
  return commands;
}

}  // namespace qv
