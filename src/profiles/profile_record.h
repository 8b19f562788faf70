#pragma once
// The profile record: the 1811-byte little-endian image of one profile, exactly as it is stored
// in a profile file and copied between the table, work copies and the device link. Field
// accessors read and write the image at fixed offsets; index arguments outside their range
// read 0 and write nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "profiles/byte_image.h"
#include "protocol/device_protocol.h"

namespace qv {

inline constexpr int kProfileCount = 5;
// The slot argument that stands for all five profiles.
inline constexpr int kAllSlots = -1;
inline constexpr int kButtonCount = 7;
inline constexpr int kDpiLevelCount = 6;
// The levels the pages and the download work with; levels 3..5 repeat 0..2.
inline constexpr int kUsedDpiLevelCount = 3;
inline constexpr int kMaxActionEvents = 40;
inline constexpr int kPaletteSize = 33;

// The mouse firmware expects every action's check byte to be its event count XOR its guard.
[[nodiscard]] constexpr std::uint8_t CheckByteFor(std::uint8_t eventCount) {
  return static_cast<std::uint8_t>(eventCount ^ kCheckByteGuard);
}

// Action kinds (low four bits of an action's first byte).
enum ActionKind : std::uint8_t {
  kKindMouse = 0,
  kKindHotKey = 2,
  kKindKeyRepeat = 3,
  kKindMultimedia = 4,
  kKindEditor = 5,
  kKindWindows = 6,
  kKindMacro = 7,
  kKindDpiOrDisable = 8,
  kKindMouseRepeat = 9,
};

// The part of a button's record that the mouse receives.
class ActionBlock : public ByteImage<51> {
 public:
  static constexpr std::size_t kKind = 0;
  static constexpr std::size_t kTextId = 1;
  static constexpr std::size_t kCode = 2;
  static constexpr std::size_t kButtonIndex = 3;
  static constexpr std::size_t kEventCount = 4;
  static constexpr std::size_t kCheckByte = 5;
  static constexpr std::size_t kDirections = 6;
  static constexpr std::size_t kEvents = 11;

  [[nodiscard]] std::uint8_t Kind() const { return U8(kKind) & 0x0F; }
  [[nodiscard]] std::uint8_t RawKind() const { return U8(kKind); }
  [[nodiscard]] std::uint8_t TextId() const { return U8(kTextId); }
  [[nodiscard]] std::uint8_t Code() const { return U8(kCode); }
  [[nodiscard]] std::uint8_t ButtonIndex() const { return U8(kButtonIndex); }
  // As stored; may exceed 40 in a file, so loops over events bound it with UsedEventCount.
  [[nodiscard]] std::uint8_t EventCount() const { return U8(kEventCount); }
  [[nodiscard]] int UsedEventCount() const;
  [[nodiscard]] std::uint8_t CheckByte() const { return U8(kCheckByte); }
  // Event i (0..39): its KeyIndex and whether it is a press.
  [[nodiscard]] std::uint8_t Event(int i) const;
  [[nodiscard]] bool IsPress(int i) const;

  void SetKind(std::uint8_t kind) { SetU8(kKind, kind); }
  void SetTextId(std::uint8_t id) { SetU8(kTextId, id); }
  void SetCode(std::uint8_t code) { SetU8(kCode, code); }
  void SetButtonIndex(std::uint8_t index) { SetU8(kButtonIndex, index); }
  void SetEventCount(std::uint8_t count) { SetU8(kEventCount, count); }
  void SetCheckByte(std::uint8_t value) { SetU8(kCheckByte, value); }
  void SetEvent(int i, std::uint8_t keyIndex, bool press);
  // Appends an event and keeps the event count and check byte in step (false when full).
  bool AppendEvent(std::uint8_t keyIndex, bool press);
};

// One button: the settings only the editing dialogs use, then the action.
class ButtonAction : public ByteImage<92> {
 public:
  static constexpr std::size_t kName = 0;
  static constexpr std::size_t kNameBytes = 32;
  static constexpr int kMaxNameUnits = 15;
  static constexpr std::size_t kRepeatCount = 32;
  static constexpr std::size_t kDelayFlags = 33;
  static constexpr std::size_t kFixedDelay = 34;
  static constexpr std::size_t kLoopTimes = 38;
  static constexpr std::size_t kLoopUntilPress = 39;
  static constexpr std::size_t kLoopUntilRelease = 40;
  static constexpr std::size_t kAction = 41;

  // Hot keys keep their modifier flags where a macro keeps its name.
  enum HotKeyFlag : std::size_t { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 3, kWin = 4 };
  [[nodiscard]] bool HotKeyFlagSet(HotKeyFlag flag) const { return U8(flag) != 0; }
  void SetHotKeyFlag(HotKeyFlag flag, bool on) { SetU8(flag, on ? 1 : 0); }

  [[nodiscard]] std::u16string MacroName() const;
  [[nodiscard]] std::uint8_t RepeatCount() const { return U8(kRepeatCount); }
  [[nodiscard]] std::uint8_t DelayFlags() const { return U8(kDelayFlags); }
  [[nodiscard]] std::int32_t FixedDelay() const { return I32(kFixedDelay); }
  [[nodiscard]] std::uint8_t LoopTimes() const { return U8(kLoopTimes); }
  [[nodiscard]] std::uint8_t LoopUntilPress() const { return U8(kLoopUntilPress); }
  [[nodiscard]] std::uint8_t LoopUntilRelease() const { return U8(kLoopUntilRelease); }
  void SetRepeatCount(std::uint8_t count) { SetU8(kRepeatCount, count); }

  [[nodiscard]] ActionBlock Action() const { return Take<ActionBlock>(kAction); }
  void SetAction(const ActionBlock& action) { Put(kAction, action); }
};

// Offsets of DeviceSettings and PointerSettings below are relative to their own image.
class DeviceSettings : public ByteImage<67> {
 public:
  static constexpr std::size_t kPollingRate = 0;
  static constexpr std::size_t kSelectedLevel = 1;
  static constexpr std::size_t kLightFlag = 2;
  static constexpr std::size_t kReserved = 3;
  static constexpr std::size_t kBreathMode = 4;
  static constexpr std::size_t kBreathSpeed = 5;
  static constexpr std::size_t kLightLevel = 6;
  static constexpr std::size_t kLevels = 7;
  static constexpr std::size_t kLevelSize = 10;
};

class PointerSettings : public ByteImage<14> {
 public:
  static constexpr std::size_t kPointerSpeed = 0;
  static constexpr std::size_t kEnhancePrecision = 4;
  static constexpr std::size_t kDoubleClickTime = 5;
  static constexpr std::size_t kWheelLines = 9;
  static constexpr std::size_t kWheelOnePage = 13;
};

// One DPI level, read out of the record.
struct DpiLevel {
  std::uint8_t enabled = 0;
  std::uint8_t dpiStep = 0;
  std::int32_t paletteIndex = 0;  // negative: the level shows customColor
  std::uint32_t customColor = 0;  // 0x00BBGGRR
  bool operator==(const DpiLevel&) const = default;
};

class ProfileRecord : public ByteImage<1811> {
 public:
  static constexpr std::size_t kName = 0;
  static constexpr std::size_t kNameBytes = 42;
  static constexpr int kMaxNameUnits = 20;
  static constexpr std::size_t kGamePath = 42;
  static constexpr std::size_t kGamePathBytes = 1042;
  static constexpr int kMaxGamePathUnits = 520;
  static constexpr std::size_t kButtons = 1084;
  static constexpr std::size_t kDevice = 1728;
  static constexpr std::size_t kPointer = 1795;
  static constexpr std::size_t kChecksum = 1809;

  // Text fields hold at most their number of units and always end in a zero unit.
  [[nodiscard]] std::u16string Name() const;
  void SetName(std::u16string_view name);
  [[nodiscard]] std::u16string GamePath() const;
  void SetGamePath(std::u16string_view path);
  // Zeroes the last unit of the name and of the game path, as a store of the dialog does.
  void TerminateTexts();

  [[nodiscard]] ButtonAction Button(int button) const;
  void SetButton(int button, const ButtonAction& action);
  [[nodiscard]] ActionBlock Action(int button) const { return Button(button).Action(); }
  void SetAction(int button, const ActionBlock& action);

  [[nodiscard]] DeviceSettings Device() const { return Take<DeviceSettings>(kDevice); }
  void SetDevice(const DeviceSettings& device) { Put(kDevice, device); }
  [[nodiscard]] PointerSettings Pointer() const { return Take<PointerSettings>(kPointer); }
  void SetPointer(const PointerSettings& pointer) { Put(kPointer, pointer); }

  [[nodiscard]] std::uint8_t PollingRate() const {
    return U8(kDevice + DeviceSettings::kPollingRate);
  }
  [[nodiscard]] std::uint8_t SelectedLevel() const {
    return U8(kDevice + DeviceSettings::kSelectedLevel);
  }
  [[nodiscard]] std::uint8_t LightFlag() const { return U8(kDevice + DeviceSettings::kLightFlag); }
  [[nodiscard]] std::uint8_t Reserved() const { return U8(kDevice + DeviceSettings::kReserved); }
  [[nodiscard]] std::uint8_t BreathMode() const {
    return U8(kDevice + DeviceSettings::kBreathMode);
  }
  [[nodiscard]] std::uint8_t BreathSpeed() const {
    return U8(kDevice + DeviceSettings::kBreathSpeed);
  }
  [[nodiscard]] std::uint8_t LightLevel() const {
    return U8(kDevice + DeviceSettings::kLightLevel);
  }
  void SetPollingRate(std::uint8_t v) { SetU8(kDevice + DeviceSettings::kPollingRate, v); }
  void SetSelectedLevel(std::uint8_t v) { SetU8(kDevice + DeviceSettings::kSelectedLevel, v); }
  void SetLightFlag(std::uint8_t v) { SetU8(kDevice + DeviceSettings::kLightFlag, v); }
  void SetBreathMode(std::uint8_t v) { SetU8(kDevice + DeviceSettings::kBreathMode, v); }
  void SetBreathSpeed(std::uint8_t v) { SetU8(kDevice + DeviceSettings::kBreathSpeed, v); }
  void SetLightLevel(std::uint8_t v) { SetU8(kDevice + DeviceSettings::kLightLevel, v); }

  // Level k, 0..5.
  [[nodiscard]] DpiLevel Level(int level) const;
  void SetLevel(int level, const DpiLevel& value);
  void SetLevelStep(int level, std::uint8_t dpiStep);

  [[nodiscard]] std::int32_t PointerSpeed() const {
    return I32(kPointer + PointerSettings::kPointerSpeed);
  }
  [[nodiscard]] std::uint8_t EnhancePrecision() const {
    return U8(kPointer + PointerSettings::kEnhancePrecision);
  }
  [[nodiscard]] std::int32_t DoubleClickTime() const {
    return I32(kPointer + PointerSettings::kDoubleClickTime);
  }
  [[nodiscard]] std::int32_t WheelLines() const {
    return I32(kPointer + PointerSettings::kWheelLines);
  }
  [[nodiscard]] std::uint8_t WheelOnePage() const {
    return U8(kPointer + PointerSettings::kWheelOnePage);
  }
  void SetPointerSpeed(std::int32_t v) { SetI32(kPointer + PointerSettings::kPointerSpeed, v); }
  void SetEnhancePrecision(std::uint8_t v) {
    SetU8(kPointer + PointerSettings::kEnhancePrecision, v);
  }
  void SetDoubleClickTime(std::int32_t v) {
    SetI32(kPointer + PointerSettings::kDoubleClickTime, v);
  }
  void SetWheelLines(std::int32_t v) { SetI32(kPointer + PointerSettings::kWheelLines, v); }
  void SetWheelOnePage(std::uint8_t v) { SetU8(kPointer + PointerSettings::kWheelOnePage, v); }

  [[nodiscard]] std::uint16_t StoredChecksum() const { return U16(kChecksum); }
};

// The five profiles in memory, by slot 0..4.
using ProfileTable = std::array<ProfileRecord, kProfileCount>;

static_assert(sizeof(ActionBlock) == 51 && ActionBlock::kSize == 51);
static_assert(sizeof(ButtonAction) == 92 && ButtonAction::kSize == 92);
static_assert(sizeof(DeviceSettings) == 67 && DeviceSettings::kSize == 67);
static_assert(sizeof(PointerSettings) == 14 && PointerSettings::kSize == 14);
static_assert(sizeof(ProfileRecord) == 1811 && ProfileRecord::kSize == 1811);
static_assert(sizeof(ProfileTable) == 9055);
static_assert(ButtonAction::kAction + ActionBlock::kSize == ButtonAction::kSize);
static_assert(ActionBlock::kEvents + kMaxActionEvents == ActionBlock::kSize);
static_assert(ProfileRecord::kButtons + kButtonCount * ButtonAction::kSize ==
              ProfileRecord::kDevice);
static_assert(ProfileRecord::kDevice + DeviceSettings::kSize == ProfileRecord::kPointer);
static_assert(ProfileRecord::kPointer + PointerSettings::kSize == ProfileRecord::kChecksum);
static_assert(ProfileRecord::kChecksum + 2 == ProfileRecord::kSize);
static_assert(DeviceSettings::kLevels + kDpiLevelCount * DeviceSettings::kLevelSize ==
              DeviceSettings::kSize);

// Sum of bytes 0..1808 on top of 0x3851, modulo 65536.
[[nodiscard]] std::uint16_t ProfileChecksum(const ProfileRecord& record);
[[nodiscard]] bool ChecksumVerifies(const ProfileRecord& record);
void StoreChecksum(ProfileRecord& record);

[[nodiscard]] const DeviceSettings& DefaultDeviceSettings();
[[nodiscard]] const PointerSettings& DefaultPointerSettings();
// The default action of each button, buttonIndex filled in; nullptr outside 0..6.
[[nodiscard]] const ActionBlock* DefaultButtonAction(int button);
// The default profile of a slot (named Default1..Default5), checksum stored.
[[nodiscard]] ProfileRecord DefaultProfile(int slot);
// Resets one slot, or all five when slot is negative; a slot above 4 changes nothing. The
// caller marks the table busy around it.
void ResetProfiles(ProfileTable& table, int slot);

// The built-in palette of the DPI indicator colours (0x00BBGGRR).
[[nodiscard]] const std::array<std::uint32_t, kPaletteSize>& StandardPalette();
// The colour a level shows: its palette cell, or its own colour when paletteIndex is negative.
// A palette index past the palette (only an imported file can hold one) also shows the level's
// own colour.
[[nodiscard]] std::uint32_t LevelColour(const ProfileRecord& record, int level);
// The level the pages and the download work with, 0..2.
[[nodiscard]] int EffectiveLevel(const ProfileRecord& record);

}  // namespace qv
