#pragma once
// Where hidraw nodes come from: the system's udev, or a plain folder of nodes watched with
// inotify. A source lists the nodes present and reports later arrivals and removals from a
// thread of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/hidraw_node.h"

namespace qv::linux_hid {

struct NodeEvent {
  enum class Kind : std::uint8_t { Added, Removed };
  Kind kind = Kind::Added;
  std::string path;
  // Added only: what the node's ioctls told, and its USB release number (0 when unknown).
  ProbeResult probe;
  std::uint16_t versionNumber = 0;
  // Added only: the vendor and product id the system knows without opening the node, so that
  // a receiver the user may not open can still be recognised.
  std::optional<std::uint16_t> knownVendorId;
  std::optional<std::uint16_t> knownProductId;
};

class NodeSource {
 public:
  // Runs on the source's thread.
  using Sink = std::function<void(NodeEvent)>;
  virtual ~NodeSource() = default;
  // Starts watching, then lists the nodes present (in a stable order), so that none slips
  // between the two; a node may then be reported twice. false when watching cannot start.
  [[nodiscard]] virtual bool Start(Sink sink, std::vector<NodeEvent>& present) = 0;
};

}  // namespace qv::linux_hid

namespace qv::linux_hid {

// hidraw2 before hidraw10: names compare with their numbers as numbers.
[[nodiscard]] bool NodeOrderLess(const std::string& a, const std::string& b);

}  // namespace qv::linux_hid
