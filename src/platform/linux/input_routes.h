#pragma once
// Where an input report read from a hidraw node belongs. A node whose descriptor holds several
// top-level collections is presented as one device per collection; each input report goes to
// the collection whose Input items carry its report id.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv::linux_hid {

struct InputRoutes {
  // True when the descriptor declares report ids: every report then starts with its id.
  bool numbered = false;
  // Per top-level collection, in descriptor order: the report ids of its Input items.
  std::vector<std::vector<std::uint8_t>> inputIds;
  // Per top-level collection: whether it has Input items at all.
  std::vector<bool> hasInput;
};

// Walks the descriptor's items; stops quietly at the first item that runs past the end, so a
// damaged descriptor yields the collections completed before it.
[[nodiscard]] InputRoutes ReadInputRoutes(std::span<const std::uint8_t> descriptor);

struct RoutedReport {
  std::size_t collection = 0;
  std::uint8_t reportId = 0;  // 0 when reports are not numbered
  std::span<const std::uint8_t> data;
};

// nullopt when no collection takes the report (empty, or an id no collection declares).
[[nodiscard]] std::optional<RoutedReport> RouteInputReport(const InputRoutes& routes,
                                                           std::span<const std::uint8_t> raw);

}  // namespace qv::linux_hid
