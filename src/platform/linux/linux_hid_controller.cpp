/*
 * Turns the hidraw nodes a NodeSource reports into HID devices, one for each top-level collection
 * of a node's report descriptor, and hands them to the listener on the event loop's thread. Create
 * takes the nodes already present without announcing them, and posts each later source event
 * through PostGuarded into Take, which filters it into Add or Unplug. Checking out a device opens
 * the node it shares with its siblings and starts a reader thread. The reader batches reports and
 * posts them to the loop, where Deliver routes each by report id to its collection's device. An
 * unplugged node stays listed while any of its devices is still checked out, and is forgotten at
 * the last CheckIn.
 */
#include "platform/linux/linux_hid_controller.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "hid/report_descriptor.h"
#include "platform/hid_report_batch.h"
#include "platform/linux/fd_watch_thread.h"
#include "platform/linux/folder_node_source.h"
#include "platform/linux/input_routes.h"
#include "platform/linux/udev_node_source.h"

namespace qv::linux_hid {

// State shared by every device cut from one hidraw node. There is one descriptor and one reader
// for the whole node, and they exist only while at least one of its devices is checked out.
struct Node {
  // Taken from nextNodeId_ and never reused. A task posted for a node that is gone therefore finds
  // nothing in FindById, even when a new node has arrived at the same path.
  std::uint64_t id = 0;
  std::string path;
  HidAttributes attributes;
  InputRoutes routes;
  // Cleared once on removal. An unplugged node can linger in nodes_ while one of its devices is
  // checked out, so path lookups and listings skip it.
  bool plugged = true;
  UniqueFd fd;
  std::unique_ptr<FdWatchThread> reader;
  std::vector<std::unique_ptr<LinuxHidDevice>> devices;
};

class LinuxHidDevice final : public HidDevice {
 public:
  LinuxHidDevice(Node& node, std::size_t index, CollectionFacts facts)
      : node_(node), index_(index), facts_(std::move(facts)) {}

  // For example, the second collection of /dev/hidraw3 is "/dev/hidraw3#1", so the collections of
  // one node get distinct paths.
  std::string Path() const override { return node_.path + "#" + std::to_string(index_); }
  HidAttributes Attributes() const override { return node_.attributes; }
  std::optional<HidCaps> Caps() const override { return facts_.caps; }
  std::optional<std::vector<HidValueCap>> ValueCaps(HidReportType type,
                                                    std::size_t maxCount) const override {
    const auto& caps =
        type == HidReportType::Input ? facts_.inputValueCaps : facts_.outputValueCaps;
    // Returns at most maxCount caps, taken from the front; a maxCount of 0 gives an empty vector
    // rather than nullopt.
    return std::vector<HidValueCap>(
        caps.begin(), caps.begin() + static_cast<std::ptrdiff_t>(std::min(maxCount, caps.size())));
  }
  std::optional<std::size_t> Write(std::span<const std::uint8_t> report) override {
    // Writes go through the node's shared descriptor, yet a device that is not itself checked out
    // gets nullopt even while a sibling holds the node open.
    if (!checkedOut_ || !node_.plugged || !node_.fd.Valid()) return std::nullopt;
    return WriteReport(node_.fd.Get(), report);
  }
  bool PluggedIn() const override { return node_.plugged; }
  bool CheckedOut() const override { return checkedOut_; }

  [[nodiscard]] Node& OwnNode() const { return node_; }
  void SetCheckedOut(bool checkedOut) { checkedOut_ = checkedOut; }

 private:
  Node& node_;
  std::size_t index_;
  CollectionFacts facts_;
  bool checkedOut_ = false;
};

namespace {

// Decides whether the node's shared descriptor must stay open.
bool AnyCheckedOut(const Node& node) {
  return std::any_of(node.devices.begin(), node.devices.end(),
                     [](const auto& device) { return device->CheckedOut(); });
}

using CallScope = HidListenerCalls::Scope;

}  // namespace

LinuxHidController::LinuxHidController(EventLoop& loop, LinuxHidOptions options)
    : loop_(loop), options_(std::move(options)) {}

std::unique_ptr<LinuxHidController> LinuxHidController::Create(EventLoop& loop,
                                                               std::unique_ptr<NodeSource> source,
                                                               LinuxHidOptions options) {
  std::unique_ptr<LinuxHidController> controller(new LinuxHidController(loop, std::move(options)));
  std::vector<NodeEvent> present;
  auto* self = controller.get();
  // The sink runs on the source's thread, so it only posts. The self pointer it captures is used
  // only inside guarded tasks, which do nothing once the controller is destroyed.
  const bool started = source->Start(
      [self](NodeEvent event) {
        self->PostGuarded(
            [self, event = std::move(event)]() mutable { self->Take(std::move(event), true); });
      },
      present);
  if (!started) return nullptr;
  // The source is stored only after a successful start, and the destructor resets it first so that
  // no more events arrive.
  controller->source_ = std::move(source);
  // Nodes present at start are not announced, because no listener can be set before Create
  // returns; they are found through Enumerate.
  for (auto& event : present) controller->Take(std::move(event), false);
  return controller;
}

// The order matters: the source thread stops, then Close joins each reader, and only then does
// alive_ expire, so any task still queued does nothing.
LinuxHidController::~LinuxHidController() {
  // Stop every thread before the guard goes, so none posts after it.
  source_.reset();
  for (const auto& node : nodes_) Close(*node);
  alive_.reset();
}

void LinuxHidController::PostGuarded(std::function<void()> task) {
  loop_.Post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
    // Runs on the loop's thread, the same thread the destructor resets alive_ on, so a task that
    // is not expired here still has a live controller.
    if (!alive.expired()) task();
  });
}

void LinuxHidController::Take(NodeEvent event, bool announce) {
  if (event.kind == NodeEvent::Kind::Removed) {
    // A removal for a path with no plugged node is ignored.
    if (auto node = FindPlugged(event.path)) Unplug(node);
    return;
  }
  if (FindPlugged(event.path)) return;  // listed at start and reported again by the watch
  if (!event.probe.facts) {
    // True when the vendor id is unknown, or when both known ids match the receiver's. A node that
    // could not be probed and has no known ids therefore still earns the permission notice.
    const bool maybeReceiver =
        !event.knownVendorId || (*event.knownVendorId == options_.receiverVendorId &&
                                 event.knownProductId == options_.receiverProductId);
    if (event.probe.permissionDenied && maybeReceiver) NoticeNoPermission(event.path);
    return;
  }
  Add(std::move(event), announce);
}

void LinuxHidController::Add(NodeEvent event, bool announce) {
  auto node = std::make_shared<Node>();
  node->id = nextNodeId_++;
  node->path = event.path;
  const NodeFacts& facts = *event.probe.facts;
  node->attributes = HidAttributes{.vendorId = facts.vendorId,
                                   .productId = facts.productId,
                                   .versionNumber = event.versionNumber};
  node->routes = ReadInputRoutes(facts.descriptor);
  ReportDescriptor parsed = ParseReportDescriptor(facts.descriptor);
  // Each collection's facts are moved out of the parsed descriptor. A descriptor with no
  // collections gives a node with no devices.
  for (std::size_t i = 0; i < parsed.collections.size(); ++i) {
    node->devices.push_back(
        std::make_unique<LinuxHidDevice>(*node, i, std::move(parsed.collections[i])));
  }
  nodes_.push_back(node);
  if (!announce || listener_ == nullptr) return;
  CallScope scope(calls_);
  for (const auto& device : node->devices) {
    // An arrival handler may pump events that unplug the node again.
    if (!node->plugged || listener_ == nullptr) break;
    listener_->OnArrival(*device);
  }
}

void LinuxHidController::Unplug(const std::shared_ptr<Node>& node) {
  if (!node->plugged) return;  // the node and its reader may both report the loss
  node->plugged = false;
  // Closing joins the reader before the listener hears of the loss, so no further reports are
  // posted for this node.
  Close(*node);
  {
    CallScope scope(calls_);
    for (const auto& device : node->devices) {
      if (listener_ != nullptr) listener_->OnDeviceUnplug(*device);
    }
    // A node with a device still checked out stays listed until CheckIn forgets it.
    if (!AnyCheckedOut(*node)) Forget(*node);
  }
}

void LinuxHidController::Deliver(std::uint64_t nodeId, const std::vector<std::uint8_t>& report) {
  const auto node = FindById(nodeId);
  // The lookup is by id because the node may have been unplugged or forgotten since the reader
  // posted.
  if (!node || !node->plugged) return;
  const auto routed = RouteInputReport(node->routes, report);
  // Reports whose id no collection declares, or whose collection index has no device, are dropped.
  if (!routed || routed->collection >= node->devices.size()) return;
  LinuxHidDevice& device = *node->devices[routed->collection];
  // The node may be open for a sibling collection, so reports for a collection nobody has checked
  // out are dropped here.
  if (!device.CheckedOut() || listener_ == nullptr) return;
  CallScope scope(calls_);
  listener_->OnDeviceData(device, routed->reportId, routed->data);
}

bool LinuxHidController::Open(Node& node) {
  // When a sibling already holds the node open, this returns true without opening it again.
  if (node.fd.Valid()) return true;
  OpenedNode opened = OpenNode(node.path, NodeAccess::ReadWrite);
  if (!opened.fd.Valid()) {
    if (opened.PermissionDenied()) NoticeNoPermission(node.path);
    return false;
  }
  // The reader starts before the descriptor moves into the node. If the reader fails, the opened
  // descriptor is closed when this returns.
  node.reader = StartReader(node.id, opened.fd.Get());
  if (!node.reader) return false;
  node.fd = std::move(opened.fd);
  return true;
}

std::unique_ptr<FdWatchThread> LinuxHidController::StartReader(std::uint64_t nodeId, int fd) {
  // Made here, on the loop's thread: the reader only copies it.
  const std::weak_ptr<bool> alive = alive_;
  auto post = [this, alive](std::function<void()> task) {
    loop_.Post([alive, task = std::move(task)] {
      if (!alive.expired()) task();
    });
  };
  // The batch is shared between the reader thread and the posted tasks. A task is posted only when
  // Add returns true, and it drains everything batched up to that point.
  auto batch = std::make_shared<HidReportBatch>();
  return FdWatchThread::Start(fd, [this, fd, nodeId, post, batch] {
    std::array<std::uint8_t, kMaxReportSize> buffer{};
    const ReadResult read = ReadReport(fd, buffer);
    // A return of true keeps the watch running; false ends it.
    if (read.status == ReadStatus::NothingYet) return true;
    // The reader stops itself, and the unplug runs on the loop's thread.
    if (read.status == ReadStatus::Gone) {
      post([this, nodeId] {
        if (auto gone = FindById(nodeId)) Unplug(gone);
      });
      return false;
    }
    // Only the bytes actually read are copied: read.size of them.
    if (batch->Add(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + read.size))) {
      post([this, nodeId, batch] {
        for (const auto& report : batch->Take()) Deliver(nodeId, report);
      });
    }
    return true;
  });
}

void LinuxHidController::Close(Node& node) {
  node.reader.reset();  // joins the reader before its descriptor goes
  node.fd.Reset();
}

void LinuxHidController::Forget(const Node& node) {
  (void)calls_.Retire(nodes_, node);
}

// Given at most once per controller, whether it comes from a probe in Take or from Open.
void LinuxHidController::NoticeNoPermission(const std::string& path) {
  if (noticeGiven_) return;
  noticeGiven_ = true;
  const std::string line = "qv217r: no permission to open " + path +
                           "; install the udev rule: qv217r-ctl udev-rule | sudo tee "
                           "/etc/udev/rules.d/70-qv217r.rules && sudo udevadm control --reload "
                           "&& sudo udevadm trigger";
  if (options_.notice) {
    options_.notice(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// Unplugged nodes are skipped, so a node replugged at the same path becomes a new node rather than
// matching the old one.
std::shared_ptr<Node> LinuxHidController::FindPlugged(const std::string& path) const {
  for (const auto& node : nodes_) {
    if (node->plugged && node->path == path) return node;
  }
  return nullptr;
}

std::shared_ptr<Node> LinuxHidController::FindById(std::uint64_t id) const {
  for (const auto& node : nodes_) {
    if (node->id == id) return node;
  }
  return nullptr;
}

// Devices of plugged nodes, in arrival order and then collection order.
std::vector<LinuxHidDevice*> LinuxHidController::ListedDevices() const {
  std::vector<LinuxHidDevice*> devices;
  for (const auto& node : nodes_) {
    if (!node->plugged) continue;
    for (const auto& device : node->devices) devices.push_back(device.get());
  }
  return devices;
}

void LinuxHidController::Enumerate(const std::function<bool(HidDevice&)>& each) {
  CallScope scope(calls_);
  for (LinuxHidDevice* device : ListedDevices()) {
    // A handler may pump events that unplug devices listed here; skip those.
    if (!device->PluggedIn()) continue;
    // Enumeration stops as soon as the callback returns false.
    if (!each(*device)) return;
  }
}

HidDevice* LinuxHidController::CheckOutByCallback(const std::function<bool(HidDevice&)>& test) {
  CallScope scope(calls_);
  for (LinuxHidDevice* device : ListedDevices()) {
    // The test is never called for devices that are already checked out or unplugged.
    if (device->CheckedOut() || !device->PluggedIn() || !test(*device)) continue;
    Node& node = device->OwnNode();
    // When the node cannot be opened, this returns nullptr without trying any later candidate.
    if (!Open(node)) return nullptr;
    device->SetCheckedOut(true);
    return device;
  }
  return nullptr;
}

void LinuxHidController::CheckIn(HidDevice* device) {
  for (const auto& node : nodes_) {
    for (const auto& listed : node->devices) {
      // A pointer that is unknown or not checked out is ignored.
      if (listed.get() != device || !listed->CheckedOut()) continue;
      listed->SetCheckedOut(false);
      if (AnyCheckedOut(*node)) return;
      Close(*node);
      // A node unplugged while checked out is forgotten only now, once its last device is back.
      if (!node->plugged) Forget(*node);
      return;
    }
  }
}

std::unique_ptr<HidController> CreateLinuxHidController(EventLoop& loop, LinuxHidOptions options) {
  const char* folder = std::getenv("QV217R_HIDRAW_DIR");
  std::unique_ptr<NodeSource> source;
  // An empty QV217R_HIDRAW_DIR counts as unset and selects udev.
  if (folder != nullptr && folder[0] != '\0') {
    source = std::make_unique<FolderNodeSource>(folder);
  } else {
    source = std::make_unique<UdevNodeSource>();
  }
  return LinuxHidController::Create(loop, std::move(source), std::move(options));
}

}  // namespace qv::linux_hid
