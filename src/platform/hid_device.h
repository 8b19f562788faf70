#pragma once
// One HID top-level collection of a device, as the controller presents it. A physical node
// whose report descriptor holds several top-level collections appears as several devices.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

// The facts of a top-level collection that the matching rule reads. Report lengths include
// the report id byte (a zero byte when the collection's reports are not numbered).
struct HidCaps {
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
  std::uint16_t inputReportByteLength = 0;
  std::uint16_t outputReportByteLength = 0;
};

struct HidAttributes {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t versionNumber = 0;  // the USB release number (bcdDevice)
};

enum class HidReportType : std::uint8_t { Input = 0, Output = 1 };

struct HidValueCap {
  std::uint8_t reportId = 0;
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
};

class HidDevice {
 public:
  virtual ~HidDevice() = default;

  // Stable name of the node and collection, for listing only.
  [[nodiscard]] virtual std::string Path() const = 0;
  [[nodiscard]] virtual HidAttributes Attributes() const = 0;
  // nullopt when the query fails.
  [[nodiscard]] virtual std::optional<HidCaps> Caps() const = 0;
  // At most maxCount value capabilities of the given report type; nullopt when the query
  // fails, which callers treat as no capabilities.
  [[nodiscard]] virtual std::optional<std::vector<HidValueCap>> ValueCaps(
      HidReportType type, std::size_t maxCount) const = 0;

  // Writes one output report, report id first. Returns the number of bytes written, or
  // nullopt when the write failed. Returns on the event loop's thread; an adapter that writes on
  // a thread of its own processes events meanwhile, so the device may be unplugged (and checked
  // in) before the call returns, which then fails. The device stays valid until it returns.
  [[nodiscard]] virtual std::optional<std::size_t> Write(std::span<const std::uint8_t> report) = 0;

  [[nodiscard]] virtual bool PluggedIn() const = 0;
  [[nodiscard]] virtual bool CheckedOut() const = 0;
};

}  // namespace qv
