/*
 * Builds the six-byte command image (report id, command byte, five parameters) and turns received
 * data into a report, checking only its length before copying it.
 */
#include "device/device_command.h"

#include <algorithm>

namespace qv {

DeviceCommand::DeviceCommand(std::uint8_t command, const CommandParams& params) {
  bytes_[kReportIdOffset] = kDeviceReportId;
  bytes_[kCommandOffset] = command;
  std::copy(params.begin(), params.end(), bytes_.begin() + kParamsOffset);
}

std::uint8_t DeviceCommand::Param(std::size_t index) const {
  // An index past the five parameters reads as 0 rather than reaching beyond the array.
  return index < kDeviceCommandParams ? bytes_[kParamsOffset + index] : 0;
}

std::optional<DeviceReport> DeviceReport::FromData(std::span<const std::uint8_t> data) {
  // Longer and shorter data alike give none; the bytes themselves are not checked.
  if (data.size() != kDeviceReportSize) return std::nullopt;
  DeviceReport report;
  std::copy(data.begin(), data.end(), report.bytes_.begin());
  return report;
}

}  // namespace qv
