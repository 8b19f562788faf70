/*
 * Reads a HID report descriptor's short items to learn, for each top-level collection, which
 * report ids its Input items use. It then routes each raw input report to the collection that
 * declares the report's first byte. Walker keeps the current global report id across items, with
 * Push and Pop saving and restoring it. It also counts collection depth, so that only depth-zero
 * Collection items open a new entry. When the descriptor declares no report ids, every report goes
 * to the first collection that has any Input item.
 */
#include "platform/linux/input_routes.h"

#include <algorithm>

namespace qv::linux_hid {

namespace {

constexpr std::uint8_t kLongItemPrefix = 0xFE;
enum ItemType : std::uint8_t { kMain = 0, kGlobal = 1 };
enum MainTag : std::uint8_t { kInput = 0x8, kCollection = 0xA, kEndCollection = 0xC };
enum GlobalTag : std::uint8_t { kReportId = 0x8, kPush = 0xA, kPop = 0xB };

struct Walker {
  InputRoutes routes;
  int depth = 0;
  std::uint8_t reportId = 0;
  std::vector<std::uint8_t> pushedIds;

  // Example: Collection at depth 0 opens entry 0 and depth becomes 1; a nested Collection only
  // raises depth to 2; an Input at depth 2 marks entry 0.
  void Main(std::uint8_t tag) {
    if (tag == kCollection) {
      if (depth == 0) {
        routes.inputIds.emplace_back();
        routes.hasInput.push_back(false);
      }
      ++depth;
    } else if (tag == kEndCollection) {
      if (depth > 0) --depth;
    } else if (tag == kInput && depth > 0) {
      routes.hasInput.back() = true;
      auto& ids = routes.inputIds.back();
      // Id 0 is never recorded, and each id appears once per collection even when many Input items
      // share it.
      if (reportId != 0 && std::find(ids.begin(), ids.end(), reportId) == ids.end()) {
        ids.push_back(reportId);
      }
    }
  }

  void Global(std::uint8_t tag, std::uint32_t value) {
    if (tag == kReportId) {
      reportId = static_cast<std::uint8_t>(value);
      // Any Report ID item makes the whole descriptor numbered, even one that carries 0.
      routes.numbered = true;
    } else if (tag == kPush) {
      pushedIds.push_back(reportId);
    } else if (tag == kPop && !pushedIds.empty()) {
      reportId = pushedIds.back();
      pushedIds.pop_back();
    }
  }
};

// Little-endian over 0 to 4 bytes: {0x34, 0x12} gives 0x1234, and an empty span gives 0.
std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

}  // namespace

InputRoutes ReadInputRoutes(std::span<const std::uint8_t> descriptor) {
  Walker walker;
  std::size_t pos = 0;
  while (pos < descriptor.size()) {
    const std::uint8_t prefix = descriptor[pos];
    if (prefix == kLongItemPrefix) {
      if (pos + 1 >= descriptor.size()) break;
      // A long item is its prefix, a data-size byte, a tag byte and that many data bytes: 3 plus
      // the size.
      pos += 3 + descriptor[pos + 1];  // long items carry no main or global meaning
      continue;
    }
    // The low two bits encode sizes 0, 1, 2 and 4. Example: prefix 0x85 has size 1, type
    // (0x85>>2)&3 = 1 (global) and tag 8 (Report ID).
    const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (pos + 1 + size > descriptor.size()) break;
    const auto type = static_cast<std::uint8_t>((prefix >> 2) & 3);
    const auto tag = static_cast<std::uint8_t>(prefix >> 4);
    const std::uint32_t value = LittleEndian(descriptor.subspan(pos + 1, size));
    if (type == kMain) walker.Main(tag);
    if (type == kGlobal) walker.Global(tag, value);
    pos += 1 + size;
  }
  return walker.routes;
}

std::optional<RoutedReport> RouteInputReport(const InputRoutes& routes,
                                             std::span<const std::uint8_t> raw) {
  if (raw.empty()) return std::nullopt;
  // Without report ids, the whole report with no byte removed goes to the first collection that
  // has Input items.
  if (!routes.numbered) {
    const auto it = std::find(routes.hasInput.begin(), routes.hasInput.end(), true);
    if (it == routes.hasInput.end()) return std::nullopt;
    return RoutedReport{.collection = static_cast<std::size_t>(it - routes.hasInput.begin()),
                        .reportId = 0,
                        .data = raw};
  }
  const std::uint8_t id = raw[0];
  for (std::size_t i = 0; i < routes.inputIds.size(); ++i) {
    const auto& ids = routes.inputIds[i];
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      // The id byte is stripped from data, and the first collection listing the id wins.
      return RoutedReport{.collection = i, .reportId = id, .data = raw.subspan(1)};
    }
  }
  return std::nullopt;
}

}  // namespace qv::linux_hid
