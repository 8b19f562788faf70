#pragma once
// The rule that tells the receiver's command interface from the other HID devices, including
// the other collections of the receiver itself.

#include <cstdint>

#include "platform/hid_device.h"
#include "protocol/device_protocol.h"

namespace qv {

struct ReceiverIds {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// Enough room for the value capabilities of any real collection.
inline constexpr std::size_t kValueCapsBuffer = 512;

// Some input value capability and some output value capability carry the report id; a failed
// query counts as none.
[[nodiscard]] bool HasValueReportId(const HidDevice& device, std::uint8_t reportId);
// Usage page, usage, report lengths and report id 5 of the command interface; any ids.
[[nodiscard]] bool IsCommandInterface(const HidDevice& device);
// A plugged-in command interface with the receiver's ids.
[[nodiscard]] bool MatchesReceiver(const HidDevice* device, ReceiverIds ids);

}  // namespace qv
