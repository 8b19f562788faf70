/*
 * Decodes each six-byte command by its first byte and hands it to one handler, which changes the
 * kept mouse state and returns a verdict. Any verdict but Applied counts as a rejection and gets
 * no answer; an applied command is answered with a report echoing its command byte. Button
 * sequences take several commands: chunk commands fill the action buffer four bytes at a time, and
 * a commit command checks and applies the whole buffer and then clears it.
 */
#include "platform/sim/firmware_model.h"

namespace qv {
namespace {

// The firmware's own view of the protocol, written apart from the program's wire format so
// that the model stays an independent check of it.
constexpr std::uint8_t kRateAndLight = 0x31;
constexpr std::uint8_t kActionChunk = 0x51;
constexpr std::uint8_t kActionCommit = 0x52;
constexpr std::uint8_t kSingleAction = 0x53;
constexpr std::uint8_t kLevelColour = 0xB2;
constexpr std::uint8_t kCommitMarker = 0x80;
constexpr std::uint8_t kSingleMarker = 0xFF;
constexpr std::size_t kChunkSize = 4;
constexpr std::size_t kMaxEvents = 40;
// Offsets in the action buffer.
constexpr std::size_t kButton = 0;
constexpr std::size_t kCount = 1;
constexpr std::size_t kCheck = 2;
constexpr std::size_t kDirections = 3;
constexpr std::size_t kEvents = 8;
static_assert(kEvents + kMaxEvents == kFirmwareActionBufferSize);

}  // namespace

FirmwareModel::FirmwareModel(std::uint8_t guard) : guard_(guard) {}

FirmwareModel::Outcome FirmwareModel::Take(
    std::span<const std::uint8_t, kFirmwareCommandSize> command) {
  // Starts as UnknownCommand so that any command byte the switch does not list falls through to a
  // rejection.
  FirmwareVerdict verdict = FirmwareVerdict::UnknownCommand;
  switch (command[0]) {
    case kRateAndLight:
      verdict = TakeRateAndLight(command);
      break;
    case kLevelColour:
      verdict = TakeLevelColour(command);
      break;
    case kActionChunk:
      verdict = TakeActionChunk(command);
      break;
    case kActionCommit:
      verdict = TakeActionCommit(command);
      break;
    case kSingleAction:
      verdict = TakeSingleAction(command);
      break;
    default:
      break;
  }
  if (verdict != FirmwareVerdict::Applied) {
    ++rejected_;
    return Outcome{verdict, std::nullopt};
  }
  // Only the echoed command byte is set; the other four report bytes stay zero.
  return Outcome{verdict, FirmwareReport{command[0], 0, 0, 0, 0}};
}

// No range checks: any polling rate, light or breath byte is stored, and c[4] and c[5] are
// ignored.
FirmwareVerdict FirmwareModel::TakeRateAndLight(std::span<const std::uint8_t, 6> c) {
  state_.pollingRate = c[1];
  state_.lightCode = c[2];
  state_.breathCode = c[3];
  return FirmwareVerdict::Applied;
}

FirmwareVerdict FirmwareModel::TakeLevelColour(std::span<const std::uint8_t, 6> c) {
  // The level must be below kMouseLevelCount, so c[1] = 6 is rejected; an accepted command also
  // makes that level the current one.
  if (c[1] >= kMouseLevelCount) return FirmwareVerdict::BadParameter;
  state_.levels[c[1]] = MouseLevelState{c[2], c[3], c[4], c[5]};
  state_.currentLevel = c[1];
  return FirmwareVerdict::Applied;
}

FirmwareVerdict FirmwareModel::TakeActionChunk(std::span<const std::uint8_t, 6> c) {
  const std::size_t offset = c[1];
  // The offset must be a multiple of 4 and leave room for four bytes, so 0 to 44 pass. Offset 46
  // fails the alignment test, and 48 fails because 48 + 4 > 48.
  if (offset % kChunkSize != 0 || offset + kChunkSize > action_.size()) {
    return FirmwareVerdict::BadParameter;
  }
  for (std::size_t i = 0; i < kChunkSize; ++i) action_[offset + i] = c[2 + i];
  return FirmwareVerdict::Applied;
}

FirmwareVerdict FirmwareModel::TakeActionCommit(std::span<const std::uint8_t, 6> c) {
  if (c[1] != kCommitMarker) return FirmwareVerdict::BadParameter;
  const std::uint8_t button = action_[kButton];
  const std::uint8_t count = action_[kCount];
  FirmwareVerdict verdict = FirmwareVerdict::Applied;
  // The check byte is tested before the ranges, so a wrong check byte is reported even when the
  // button is also out of range. For example, with guard 0x5A and count 3 the check byte must be
  // 0x59.
  if (action_[kCheck] != static_cast<std::uint8_t>(count ^ guard_)) {
    verdict = FirmwareVerdict::BadCheckByte;
  } else if (button >= kMouseButtonCount || count == 0 || count > kMaxEvents) {
    verdict = FirmwareVerdict::BadParameter;
  } else {
    MouseButtonState state{MouseButtonState::Kind::Sequence, 0, {}};
    for (std::size_t i = 0; i < count; ++i) {
      // Event i takes its direction from bit i % 8 of direction byte i / 8. For example, event 10
      // reads bit 2 of the buffer's byte 4, and its device code sits at byte 18.
      const bool press = ((action_[kDirections + i / 8] >> (i % 8)) & 1) != 0;
      state.events.push_back(MouseKeyEvent{press, action_[kEvents + i]});
    }
    state_.buttons[button] = std::move(state);
  }
  // Cleared whatever the verdict, so chunks left over from a failed sequence never leak into the
  // next one.
  action_.fill(0);
  return verdict;
}

FirmwareVerdict FirmwareModel::TakeSingleAction(std::span<const std::uint8_t, 6> c) {
  const std::uint8_t button = c[1];
  if (button >= kMouseButtonCount) return FirmwareVerdict::BadParameter;
  if (c[2] == kSingleMarker) {
    // The marker form needs c[3] to be the marker XORed with the guard, and stores c[4] as the
    // device code.
    if (c[3] != static_cast<std::uint8_t>(kSingleMarker ^ guard_)) {
      return FirmwareVerdict::BadCheckByte;
    }
    state_.buttons[button] = MouseButtonState{MouseButtonState::Kind::Single, c[4], {}};
    return FirmwareVerdict::Applied;
  }
  // Without the marker, all four remaining bytes must be zero; the button then goes back to its
  // default BuiltIn state.
  if (c[2] != 0 || c[3] != 0 || c[4] != 0 || c[5] != 0) return FirmwareVerdict::BadParameter;
  state_.buttons[button] = MouseButtonState{};
  return FirmwareVerdict::Applied;
}

FirmwareReport FirmwareModel::DpiLevelReport(std::uint8_t level) {
  return {0x76, level, 0, 0, 0};
}
FirmwareReport FirmwareModel::BatteryReport(std::uint8_t raw) {
  return {0x75, raw, 0, 0, 0};
}
FirmwareReport FirmwareModel::RestoreTriggerReport() {
  return {0x62, 0, 0, 0, 0};
}

}  // namespace qv
