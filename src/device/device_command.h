#pragma once
// The wire format of the receiver's command interface: six-byte commands sent as output
// report 5, five-byte input reports of report id 5 that acknowledge them or carry the mouse's
// own news.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/device_protocol.h"

namespace qv {

using CommandParams = std::array<std::uint8_t, kDeviceCommandParams>;

class DeviceCommand {
 public:
  static constexpr std::size_t kReportIdOffset = 0;
  static constexpr std::size_t kCommandOffset = 1;
  static constexpr std::size_t kParamsOffset = 2;

  DeviceCommand(std::uint8_t command, const CommandParams& params);
  DeviceCommand(CommandByte command, const CommandParams& params)
      : DeviceCommand(static_cast<std::uint8_t>(command), params) {}

  [[nodiscard]] std::uint8_t ReportId() const { return bytes_[kReportIdOffset]; }
  [[nodiscard]] std::uint8_t Command() const { return bytes_[kCommandOffset]; }
  // Parameter p1..p5 as index 0..4.
  [[nodiscard]] std::uint8_t Param(std::size_t index) const;
  [[nodiscard]] std::span<const std::uint8_t, kDeviceCommandSize> Bytes() const { return bytes_; }
  bool operator==(const DeviceCommand&) const = default;

 private:
  std::array<std::uint8_t, kDeviceCommandSize> bytes_{};
};
static_assert(sizeof(DeviceCommand) == kDeviceCommandSize);

class DeviceReport {
 public:
  static constexpr std::size_t kKindOffset = 0;
  static constexpr std::size_t kValueOffset = 1;

  // Only a report of exactly five data bytes is one.
  [[nodiscard]] static std::optional<DeviceReport> FromData(std::span<const std::uint8_t> data);

  [[nodiscard]] std::uint8_t Kind() const { return bytes_[kKindOffset]; }
  // The DPI level of a 0x76 report, the battery reading of a 0x75 report.
  [[nodiscard]] std::uint8_t Value() const { return bytes_[kValueOffset]; }
  [[nodiscard]] std::span<const std::uint8_t, kDeviceReportSize> Bytes() const { return bytes_; }

 private:
  DeviceReport() = default;
  std::array<std::uint8_t, kDeviceReportSize> bytes_{};
};
static_assert(sizeof(DeviceReport) == kDeviceReportSize);

}  // namespace qv
