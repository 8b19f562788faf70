#pragma once
// The facts of the receiver's command interface that every layer agrees on: how it is found
// among the HID devices and the shape of its reports. Header only, below everything that talks
// to the receiver, so the HID adapters and the device link read them from one place.

#include <cstddef>
#include <cstdint>

namespace qv {

// The vendor collection that carries the commands.
inline constexpr std::uint16_t kCommandUsagePage = 0xF1F2;
inline constexpr std::uint16_t kCommandUsage = 0xF1F2;

inline constexpr std::uint8_t kDeviceReportId = 5;
inline constexpr std::size_t kDeviceCommandParams = 5;
// Report id, command byte, five parameters.
inline constexpr std::size_t kDeviceCommandSize = 7;
inline constexpr std::size_t kDeviceReportSize = 5;  // data bytes; the id comes apart
static_assert(kDeviceCommandSize == 1 + 1 + kDeviceCommandParams);

inline constexpr std::uint16_t kCommandInputReportLength = 1 + kDeviceReportSize;
inline constexpr std::uint16_t kCommandOutputReportLength = kDeviceCommandSize;
static_assert(kCommandInputReportLength == 6 && kCommandOutputReportLength == 7);

}  // namespace qv
