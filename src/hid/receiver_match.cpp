/*
 * Decides whether a HID device is the receiver's command interface. MatchesReceiver checks
 * presence and the vendor and product ids, then IsCommandInterface compares the top-level usage
 * and report lengths with the command constants. HasValueReportId finally requires kDeviceReportId
 * among both the input and the output value capabilities.
 */
#include "hid/receiver_match.h"

#include <algorithm>

namespace qv {

bool HasValueReportId(const HidDevice& device, std::uint8_t reportId) {
  const auto hasId = [reportId](const HidValueCap& cap) { return cap.reportId == reportId; };
  const auto input = device.ValueCaps(HidReportType::Input, kValueCapsBuffer);
  // Input is checked first; a failed or non-matching input query ends the test without querying
  // outputs.
  if (!input || std::none_of(input->begin(), input->end(), hasId)) return false;
  const auto output = device.ValueCaps(HidReportType::Output, kValueCapsBuffer);
  return output && std::any_of(output->begin(), output->end(), hasId);
}

bool IsCommandInterface(const HidDevice& device) {
  const auto caps = device.Caps();
  if (!caps || caps->usagePage != kCommandUsagePage || caps->usage != kCommandUsage ||
      caps->inputReportByteLength != kCommandInputReportLength ||
      caps->outputReportByteLength != kCommandOutputReportLength) {
    return false;
  }
  return HasValueReportId(device, kDeviceReportId);
}

bool MatchesReceiver(const HidDevice* device, ReceiverIds ids) {
  // The cheap attribute checks run before the capability queries.
  if (device == nullptr || !device->PluggedIn()) return false;
  const HidAttributes attributes = device->Attributes();
  if (attributes.vendorId != ids.vendorId || attributes.productId != ids.productId) return false;
  return IsCommandInterface(*device);
}

}  // namespace qv
