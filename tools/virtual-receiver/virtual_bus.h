#pragma once
// The receivers behind the virtual nodes: what each node reports about itself, which files are
// open on it, the input reports waiting in each, and the firmware that answers its commands.
// Called from the file system's threads, the control socket and the delivery thread; one lock
// guards it all.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/firmware_model.h"

struct fuse_pollhandle;

namespace qv::vr {

struct NodeSpec {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t versionNumber = 0;
  std::vector<std::uint8_t> descriptor;
  bool commandInterface = true;  // false: the right ids but no command interface
  std::uint8_t guard = 0;
  int latencyMs = 0;
  bool pluggedIn = true;
};

// Errors are negative errno values, the way the file system hands them back.
struct IoResult {
  int error = 0;
  std::size_t size = 0;
};

struct PollResult {
  int error = 0;
  unsigned revents = 0;
};

struct NodeInfo {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::vector<std::uint8_t> descriptor;
};

class VirtualBus {
 public:
  // Told (outside the lock) when a node is plugged in or unplugged, to update the device folder.
  using PlugObserver = std::function<void(std::size_t node, bool pluggedIn)>;

  explicit VirtualBus(std::vector<NodeSpec> specs);
  ~VirtualBus();
  VirtualBus(const VirtualBus&) = delete;
  VirtualBus& operator=(const VirtualBus&) = delete;

  void SetPlugObserver(PlugObserver observer);
  [[nodiscard]] std::size_t NodeCount() const { return nodes_.size(); }
  [[nodiscard]] std::uint16_t VersionNumber(std::size_t node) const;

  // Control side.
  [[nodiscard]] bool Plug(std::size_t node, bool pluggedIn);
  [[nodiscard]] bool SetAnswering(std::size_t node, bool answering);
  [[nodiscard]] bool SendUnsolicited(std::size_t node, const FirmwareReport& report);
  [[nodiscard]] std::optional<std::string> StateJson(std::size_t node) const;

  // File side. A file opened on a plugged node belongs to that plug: once the node is
  // unplugged it answers ENODEV for good, like a removed hidraw node.
  [[nodiscard]] IoResult Open(std::size_t node, std::uint64_t& handle);
  void Release(std::uint64_t handle);
  [[nodiscard]] IoResult Read(std::uint64_t handle, std::uint8_t* buffer, std::size_t size,
                              bool nonBlocking, const std::function<bool()>& interrupted);
  [[nodiscard]] IoResult Write(std::uint64_t handle, const std::uint8_t* data, std::size_t size);
  [[nodiscard]] PollResult Poll(std::uint64_t handle, fuse_pollhandle* waiter);
  [[nodiscard]] std::optional<NodeInfo> Info(std::uint64_t handle) const;

 private:
  struct Node {
    NodeSpec spec;
    FirmwareModel firmware;
    bool pluggedIn = false;
    bool answering = true;
    std::uint64_t plugGeneration = 0;
    std::size_t written = 0;        // every write() of the node
    std::size_t commandsTaken = 0;  // those that went to the firmware
  };
  struct OpenFile {
    std::size_t node = 0;
    std::uint64_t generation = 0;
    std::vector<std::vector<std::uint8_t>> queue;  // oldest first
    fuse_pollhandle* waiter = nullptr;
  };
  struct Pending {
    std::size_t node = 0;
    std::uint64_t generation = 0;
    std::vector<std::uint8_t> report;
  };
  using Clock = std::chrono::steady_clock;

  [[nodiscard]] OpenFile* Live(std::uint64_t handle);  // nullptr when stale or unknown
  // Hands a report to every file open on the node; returns the poll waiters to wake.
  [[nodiscard]] std::vector<fuse_pollhandle*> Deliver(std::size_t node, std::uint64_t generation,
                                                      const std::vector<std::uint8_t>& report);
  [[nodiscard]] std::vector<fuse_pollhandle*> TakeWaiters(std::size_t node);
  void Schedule(std::size_t node, std::vector<std::uint8_t> report);
  void DeliveryLoop();
  static void Wake(const std::vector<fuse_pollhandle*>& waiters);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Node> nodes_;
  std::map<std::uint64_t, OpenFile> files_;
  std::uint64_t nextHandle_ = 1;
  std::multimap<Clock::time_point, Pending> pending_;
  bool stopping_ = false;
  PlugObserver observer_;
  std::thread delivery_;
};

// The report descriptors of the virtual nodes: the receiver (a mouse and the command
// interface), and a mouse alone.
[[nodiscard]] std::vector<std::uint8_t> ReceiverDescriptor();
[[nodiscard]] std::vector<std::uint8_t> MouseOnlyDescriptor();

}  // namespace qv::vr
