#pragma once
// The facts of the receiver's command interface that every layer agrees on: how it is found
// among the HID devices, the shape of its reports, the command and report bytes, the encodings
// the firmware expects and the timing it needs. Header only, below everything that talks to the
// receiver, so the HID adapters and the device link read them from one place.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

// --- Finding it: the vendor collection that carries the commands.
inline constexpr std::uint16_t kCommandUsagePage = 0xF1F2;
inline constexpr std::uint16_t kCommandUsage = 0xF1F2;

// --- Reports: commands go out as output report 5, answers and news come in as input report 5.
inline constexpr std::uint8_t kDeviceReportId = 5;
inline constexpr std::size_t kDeviceCommandParams = 5;
// Report id, command byte, five parameters.
inline constexpr std::size_t kDeviceCommandSize = 7;
inline constexpr std::size_t kDeviceReportSize = 5;  // data bytes; the id comes apart
static_assert(kDeviceCommandSize == 1 + 1 + kDeviceCommandParams);

inline constexpr std::uint16_t kCommandInputReportLength = 1 + kDeviceReportSize;
inline constexpr std::uint16_t kCommandOutputReportLength = kDeviceCommandSize;
static_assert(kCommandInputReportLength == 6 && kCommandOutputReportLength == 7);

enum class CommandByte : std::uint8_t {
  RateAndLight = 0x31,
  ActionChunk = 0x51,
  ActionCommit = 0x52,
  SingleAction = 0x53,
  LevelColour = 0xB2,
};

// Data byte 0 of the mouse's unsolicited reports. An acknowledgement repeats the command byte
// there instead.
enum class DeviceReportKind : std::uint8_t {
  RestoreTrigger = 0x62,
  Battery = 0x75,
  DpiLevel = 0x76,
};

// --- Timing. The mouse answers each command within this, or not at all.
inline constexpr int kAckTimeoutMs = 3000;
// After an action is stored (0x52, 0x53) before the next command.
inline constexpr int kCommandPauseMs = 100;
// Between the button actions and the level colours of a download.
inline constexpr int kDownloadPauseMs = 100;
// The controller's device thread sleep: a receiver just taken into use waits this long before
// the first command.
inline constexpr int kDevThreadSleepTimeMs = 100;
// How long a raised 125 Hz polling rate stays raised after a lighting change.
inline constexpr int kRestoreDelayMs = 15000;
// How soon it goes back once the mouse asks for it (report 0x62).
inline constexpr int kRestoreTriggerDelayMs = 100;

// --- Polling rate codes (0x31, parameter 1).
inline constexpr std::uint8_t kRate125Hz = 1;
inline constexpr std::uint8_t kRate250Hz = 2;

// --- Lighting codes (0x31, parameters 2 and 3): by light level 0..3, and by breath speed,
// 0 for steady light.
inline constexpr std::array<std::uint8_t, 4> kLightCodes{0, 1, 2, 4};
inline constexpr std::array<std::uint8_t, 4> kBreathCodes{0x00, 0x10, 0x20, 0x40};
// The light level a breathing light is sent as.
inline constexpr std::uint8_t kBreathingLightIndex = 3;
inline constexpr std::uint8_t kLightFlagBit = 0x08;

// --- DPI step codes (0xB2, parameter 5), by the record's DPI step 0..5.
inline constexpr std::array<std::uint8_t, 6> kDpiStepCodes{4, 0, 1, 2, 3, 5};

// --- Button actions. A single key or built-in function is one 0x53 with this marker; an event
// sequence goes out as 0x51 chunks of its payload (button index, event count, check byte, the
// five direction bytes, then the events), each chunk led by its offset, then a 0x52 commit.
inline constexpr std::uint8_t kSingleActionMarker = 0xFF;
inline constexpr std::uint8_t kCommitMarker = 0x80;
inline constexpr std::size_t kActionPayloadHeader = 8;
inline constexpr std::size_t kActionChunkSize = 4;
static_assert(1 + kActionChunkSize == kDeviceCommandParams);

// The firmware takes an action only when its check byte is its event count XOR this value.
inline constexpr std::uint8_t kCheckByteGuard = 0x5A;

}  // namespace qv
