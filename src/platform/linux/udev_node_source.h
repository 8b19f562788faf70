#pragma once
// Nodes from udev: the hidraw subsystem enumerated at start, then udev's add and remove events
// read from the monitor socket on a thread of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/fd_watch_thread.h"
#include "platform/linux/node_source.h"

struct udev;
struct udev_monitor;
struct udev_device;

namespace qv::linux_hid {

// The HID_ID property of a HID device, "0003:0000046D:0000C52B": bus, vendor, product.
struct HidId {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};
[[nodiscard]] std::optional<HidId> ParseHidId(std::string_view text);

class UdevNodeSource final : public NodeSource {
 public:
  UdevNodeSource() = default;
  ~UdevNodeSource() override;
  [[nodiscard]] bool Start(Sink sink, std::vector<NodeEvent>& present) override;

 private:
  [[nodiscard]] bool ReceiveEvent();
  void ListPresent(std::vector<NodeEvent>& present);

  Sink sink_;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::unique_ptr<FdWatchThread> thread_;
};

// What an added node's udev device tells: the probe through the node, the release number of
// its USB parent and the ids of its HID parent.
[[nodiscard]] NodeEvent AddedFromUdev(udev_device* device, const char* devnode);

}  // namespace qv::linux_hid
