#pragma once
// What Windows tells of one HID interface (a top-level collection), in the port's terms. The
// conversions read the structures HidD_GetAttributes, HidP_GetCaps and HidP_GetValueCaps fill
// and call nothing, so the matching rule can be checked over any record.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h; it brings the usage types and hidpi.h in their order. MinGW's hidpi.h
// declares its functions without C linkage.
extern "C" {
#include <hidsdi.h>
}

#include "platform/hid_device.h"

namespace qv::win32 {

struct HidCollectionRecord {
  std::wstring path;  // the interface's device path, what CreateFileW opens
  HidAttributes attributes;
  std::optional<HidCaps> caps;  // nullopt when the preparsed data could not be read
  std::vector<HidValueCap> inputValueCaps;
  std::vector<HidValueCap> outputValueCaps;
};

[[nodiscard]] HidAttributes AttributesFromWindows(const HIDD_ATTRIBUTES& attributes);
[[nodiscard]] HidCaps CapsFromWindows(const HIDP_CAPS& caps);
// A ranged capability counts by its first usage, as the Linux adapter lists it.
[[nodiscard]] std::vector<HidValueCap> ValueCapsFromWindows(std::span<const HIDP_VALUE_CAPS> caps);

// A device that only presents a record: what the controller lists, and what tests match.
class RecordHidDevice : public HidDevice {
 public:
  explicit RecordHidDevice(HidCollectionRecord record) : record_(std::move(record)) {}

  [[nodiscard]] std::string Path() const override;
  [[nodiscard]] HidAttributes Attributes() const override { return record_.attributes; }
  [[nodiscard]] std::optional<HidCaps> Caps() const override { return record_.caps; }
  [[nodiscard]] std::optional<std::vector<HidValueCap>> ValueCaps(
      HidReportType type, std::size_t maxCount) const override;
  [[nodiscard]] std::optional<std::size_t> Write(std::span<const std::uint8_t>) override {
    return std::nullopt;
  }
  [[nodiscard]] bool PluggedIn() const override { return plugged_; }
  [[nodiscard]] bool CheckedOut() const override { return false; }

  [[nodiscard]] const HidCollectionRecord& Record() const { return record_; }
  void SetPluggedIn(bool plugged) { plugged_ = plugged; }

 private:
  HidCollectionRecord record_;
  bool plugged_ = true;
};

}  // namespace qv::win32
