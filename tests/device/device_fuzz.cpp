// Fuzz target for what the device link reads from outside: HID report descriptors and the
// receiver's input reports.

#include <cstddef>
#include <cstdint>
#include <span>

#include "device/device_command.h"
#include "hid/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const qv::ReportDescriptor parsed = qv::ParseReportDescriptor(bytes);
  for (const auto& collection : parsed.collections) {
    // Lengths never exceed what a 16-bit length can say.
    if (collection.caps.inputReportByteLength == 0xFFFF) __builtin_trap();
  }
  if (const auto report = qv::DeviceReport::FromData(bytes)) {
    if (size != qv::kDeviceReportSize) __builtin_trap();
    (void)report->Kind();
  }
  return 0;
}
