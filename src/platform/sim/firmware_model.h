#pragma once
// A model of the mouse's firmware behind the receiver's command interface: it takes the
// six-byte commands (command byte and five parameters), answers each with the five-byte
// report that echoes its command byte, and keeps what the commands set. Reused by the
// simulated HID controller and by the virtual receiver tool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv {

inline constexpr std::size_t kFirmwareCommandSize = 6;
inline constexpr std::size_t kFirmwareReportSize = 5;
inline constexpr std::size_t kMouseButtonCount = 7;
inline constexpr std::size_t kMouseLevelCount = 6;
// Header (button, count, check byte, five direction bytes) plus at most 40 events.
inline constexpr std::size_t kFirmwareActionBufferSize = 48;

using FirmwareReport = std::array<std::uint8_t, kFirmwareReportSize>;

struct MouseKeyEvent {
  bool press = false;
  std::uint8_t deviceCode = 0;
  friend bool operator==(const MouseKeyEvent&, const MouseKeyEvent&) = default;
};

struct MouseButtonState {
  enum class Kind : std::uint8_t { BuiltIn, Single, Sequence };
  Kind kind = Kind::BuiltIn;
  std::uint8_t deviceCode = 0;        // Single only
  std::vector<MouseKeyEvent> events;  // Sequence only
  friend bool operator==(const MouseButtonState&, const MouseButtonState&) = default;
};

struct MouseLevelState {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t dpiCode = 0;
  friend bool operator==(const MouseLevelState&, const MouseLevelState&) = default;
};

struct MouseState {
  std::array<MouseButtonState, kMouseButtonCount> buttons{};
  std::array<MouseLevelState, kMouseLevelCount> levels{};
  std::uint8_t pollingRate = 0;
  std::uint8_t lightCode = 0;
  std::uint8_t breathCode = 0;
  std::uint8_t currentLevel = 0;  // the level last selected by a 0xB2 command
  friend bool operator==(const MouseState&, const MouseState&) = default;
};

// Why the firmware turned a command down; a rejected command is not acknowledged.
enum class FirmwareVerdict : std::uint8_t {
  Applied,
  BadCheckByte,
  BadParameter,  // button, level or chunk offset out of the firmware's range
  UnknownCommand,
};

class FirmwareModel {
 public:
  explicit FirmwareModel(std::uint8_t guard);

  struct Outcome {
    FirmwareVerdict verdict = FirmwareVerdict::Applied;
    std::optional<FirmwareReport> answer;  // set when applied
  };
  [[nodiscard]] Outcome Take(std::span<const std::uint8_t, kFirmwareCommandSize> command);

  [[nodiscard]] const MouseState& State() const { return state_; }
  [[nodiscard]] std::size_t RejectedCount() const { return rejected_; }
  [[nodiscard]] std::uint8_t Guard() const { return guard_; }

  // Unsolicited reports of the mouse.
  [[nodiscard]] static FirmwareReport DpiLevelReport(std::uint8_t level);
  [[nodiscard]] static FirmwareReport BatteryReport(std::uint8_t raw);
  [[nodiscard]] static FirmwareReport RestoreTriggerReport();

 private:
  [[nodiscard]] FirmwareVerdict TakeRateAndLight(std::span<const std::uint8_t, 6> c);
  [[nodiscard]] FirmwareVerdict TakeLevelColour(std::span<const std::uint8_t, 6> c);
  [[nodiscard]] FirmwareVerdict TakeActionChunk(std::span<const std::uint8_t, 6> c);
  [[nodiscard]] FirmwareVerdict TakeActionCommit(std::span<const std::uint8_t, 6> c);
  [[nodiscard]] FirmwareVerdict TakeSingleAction(std::span<const std::uint8_t, 6> c);

  std::uint8_t guard_;
  MouseState state_{};
  std::array<std::uint8_t, kFirmwareActionBufferSize> action_{};
  std::size_t rejected_ = 0;
};

}  // namespace qv
