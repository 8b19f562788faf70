#pragma once
// Reads a HID report descriptor into the facts that receiver matching looks at, one entry per
// top-level collection, computed the way the Windows HID parser reports them: report lengths
// include the report id byte (a zero byte when reports are not numbered) and are 0 for a
// report type the collection does not have; value capabilities are the variable, non-constant
// fields wider than one bit.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/hid_device.h"

namespace qv {

struct CollectionFacts {
  HidCaps caps;
  std::uint16_t featureReportByteLength = 0;
  std::vector<HidValueCap> inputValueCaps;
  std::vector<HidValueCap> outputValueCaps;
};

enum class DescriptorStatus : std::uint8_t {
  Ok,
  Truncated,  // an item runs past the end, or a collection is left open
  Malformed,  // unbalanced collections, report id 0, a push/pop stack misuse, an oversized report
};

struct ReportDescriptor {
  DescriptorStatus status = DescriptorStatus::Ok;
  // Only the collections that were complete when parsing stopped.
  std::vector<CollectionFacts> collections;
};

[[nodiscard]] ReportDescriptor ParseReportDescriptor(std::span<const std::uint8_t> bytes);

}  // namespace qv
