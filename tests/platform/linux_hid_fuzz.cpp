// Fuzz target for what the hidraw adapter reads from outside: report descriptors (for report
// routing), input reports, and release number text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/linux/input_routes.h"
#include "platform/linux/release_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // The first half is taken as a descriptor, the rest as a report read from the node.
  const std::size_t half = size / 2;
  const qv::linux_hid::InputRoutes routes = qv::linux_hid::ReadInputRoutes(bytes.first(half));
  if (routes.inputIds.size() != routes.hasInput.size()) __builtin_trap();
  const auto report = bytes.subspan(half);
  if (const auto routed = qv::linux_hid::RouteInputReport(routes, report)) {
    if (routed->collection >= routes.inputIds.size()) __builtin_trap();
    if (routed->data.size() + (routes.numbered ? 1 : 0) != report.size()) __builtin_trap();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)qv::linux_hid::ParseReleaseNumber(text);
  return 0;
}
