#pragma once
// The HID controller over hidraw. Nodes come from a NodeSource (udev, or a plain folder); each
// top-level collection of a node's report descriptor is presented as a device of its own, as
// Windows does. A checked-out node is read on a thread of its own; every report is handed to
// the event loop's thread on its own, in order, and goes to the collection that declares its
// report id. Output reports of every collection are written to the shared node.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/hid_controller.h"
#include "platform/hid_listener_calls.h"
#include "platform/linux/node_source.h"

namespace qv::linux_hid {

struct Node;
class LinuxHidDevice;
class FdWatchThread;

struct LinuxHidOptions {
  // The receiver's ids: a node with them that the user may not open earns a one-line notice
  // on how to install the udev rule (once per run).
  std::uint16_t receiverVendorId = 0;
  std::uint16_t receiverProductId = 0;
  // Where the notice goes; standard error when empty.
  std::function<void(const std::string&)> notice;
};

class LinuxHidController final : public HidController {
 public:
  // nullptr when the source cannot start watching.
  [[nodiscard]] static std::unique_ptr<LinuxHidController> Create(
      EventLoop& loop, std::unique_ptr<NodeSource> source, LinuxHidOptions options);
  ~LinuxHidController() override;

  void SetListener(HidControllerListener* listener) override { listener_ = listener; }
  void Enumerate(const std::function<bool(HidDevice&)>& each) override;
  [[nodiscard]] HidDevice* CheckOutByCallback(const std::function<bool(HidDevice&)>& test) override;
  void CheckIn(HidDevice* device) override;

 private:
  friend class LinuxHidDevice;
  LinuxHidController(EventLoop& loop, LinuxHidOptions options);

  // Everything below runs on the event loop's thread.
  void Take(NodeEvent event, bool announce);
  void Add(NodeEvent event, bool announce);
  void Unplug(const std::shared_ptr<Node>& node);
  void Deliver(std::uint64_t nodeId, const std::vector<std::uint8_t>& report);
  // Opens a node for check-out and starts its reader; false when it cannot be opened.
  [[nodiscard]] bool Open(Node& node);
  [[nodiscard]] std::unique_ptr<FdWatchThread> StartReader(std::uint64_t nodeId, int fd);
  void Close(Node& node);
  void Forget(const Node& node);
  void NoticeNoPermission(const std::string& path);
  [[nodiscard]] std::shared_ptr<Node> FindPlugged(const std::string& path) const;
  [[nodiscard]] std::shared_ptr<Node> FindById(std::uint64_t id) const;
  [[nodiscard]] std::vector<LinuxHidDevice*> ListedDevices() const;
  // Posts a task that runs only while this controller still exists.
  void PostGuarded(std::function<void()> task);

  EventLoop& loop_;
  LinuxHidOptions options_;
  HidControllerListener* listener_ = nullptr;
  std::unique_ptr<NodeSource> source_;
  std::vector<std::shared_ptr<Node>> nodes_;  // in order of arrival
  std::uint64_t nextNodeId_ = 1;
  bool noticeGiven_ = false;
  HidListenerCalls calls_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The controller this system uses on Linux: udev, or the folder that QV217R_HIDRAW_DIR names.
[[nodiscard]] std::unique_ptr<HidController> CreateLinuxHidController(EventLoop& loop,
                                                                      LinuxHidOptions options);

}  // namespace qv::linux_hid
