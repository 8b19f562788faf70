/*
 * Turns the structures hid.dll fills into the port's HID types, and lets RecordHidDevice answer
 * path and value-capability queries from its stored record alone, with no call to the system.
 */
#include "platform/win32/win32_hid_records.h"

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace qv::win32 {

HidAttributes AttributesFromWindows(const HIDD_ATTRIBUTES& attributes) {
  return HidAttributes{.vendorId = attributes.VendorID,
                       .productId = attributes.ProductID,
                       .versionNumber = attributes.VersionNumber};
}

HidCaps CapsFromWindows(const HIDP_CAPS& caps) {
  return HidCaps{.usagePage = caps.UsagePage,
                 .usage = caps.Usage,
                 .inputReportByteLength = caps.InputReportByteLength,
                 .outputReportByteLength = caps.OutputReportByteLength};
}

std::vector<HidValueCap> ValueCapsFromWindows(std::span<const HIDP_VALUE_CAPS> caps) {
  std::vector<HidValueCap> converted;
  converted.reserve(caps.size());
  for (const HIDP_VALUE_CAPS& cap : caps) {
    converted.push_back(HidValueCap{
        .reportId = cap.ReportID,
        .usagePage = cap.UsagePage,
        .usage = cap.IsRange ? cap.Range.UsageMin : cap.NotRange.Usage,
    });
  }
  return converted;
}

std::string RecordHidDevice::Path() const {
  // The record keeps the wide device path, so each call converts it to UTF-8 anew.
  return Utf8FromWide(record_.path);
}

std::optional<std::vector<HidValueCap>> RecordHidDevice::ValueCaps(HidReportType type,
                                                                   std::size_t maxCount) const {
  // Without caps the value capabilities are unknown, so this answers nullopt and not an empty
  // list.
  if (!record_.caps) return std::nullopt;
  const auto& caps =
      type == HidReportType::Input ? record_.inputValueCaps : record_.outputValueCaps;
  // Keeps the first maxCount entries in listed order: with five caps and maxCount 3 it returns
  // three; maxCount 0 gives an empty list.
  return std::vector<HidValueCap>(
      caps.begin(), caps.begin() + static_cast<std::ptrdiff_t>(std::min(maxCount, caps.size())));
}

}  // namespace qv::win32
