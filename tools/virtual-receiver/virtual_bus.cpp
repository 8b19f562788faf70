// Simulates the receivers behind the nodes and the timing of their replies. A command written to a
// node goes to its FirmwareModel. That answer, or an unsolicited report, waits in pending_ until
// now plus the node's latency. The delivery thread then copies it into every file open on that
// node, wakes blocked readers through changed_ and notifies poll waiters without the lock. Files
// and reports carry the plug generation they began under, and anything tied to an older generation
// or an unplugged node is dropped or answered with ENODEV.
#define FUSE_USE_VERSION 312
#include "virtual_bus.h"

#include <fuse.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "mouse_state_json.h"

namespace qv::vr {

namespace {

constexpr std::uint8_t kCommandReportId = 5;
constexpr std::size_t kCommandReportSize = 1 + kFirmwareCommandSize;

}  // namespace

VirtualBus::VirtualBus(std::vector<NodeSpec> specs) {
  for (auto& spec : specs) {
    // Read out before spec is moved into the node below.
    const std::uint8_t guard = spec.guard;
    const bool plugged = spec.pluggedIn;
    nodes_.push_back(Node{.spec = std::move(spec),
                          .firmware = FirmwareModel(guard),
                          .pluggedIn = plugged,
                          .answering = true,
                          .plugGeneration = 1,
                          .written = 0,
                          .commandsTaken = 0});
  }
  // Started last, once nodes_ is filled, since the loop reads it.
  delivery_ = std::thread([this] { DeliveryLoop(); });
}

VirtualBus::~VirtualBus() {
  {
    std::lock_guard lock(mutex_);
    // Blocked readers and the delivery loop both see this flag after the notify below and return,
    // the readers with ENODEV.
    stopping_ = true;
    for (auto& [handle, file] : files_) {
      if (file.waiter != nullptr) fuse_pollhandle_destroy(file.waiter);
      file.waiter = nullptr;
    }
  }
  changed_.notify_all();
  delivery_.join();
}

void VirtualBus::SetPlugObserver(PlugObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::uint16_t VirtualBus::VersionNumber(std::size_t node) const {
  std::lock_guard lock(mutex_);
  return node < nodes_.size() ? nodes_[node].spec.versionNumber : 0;
}

bool VirtualBus::Plug(std::size_t node, bool pluggedIn) {
  std::vector<fuse_pollhandle*> waiters;
  PlugObserver observer;
  {
    std::lock_guard lock(mutex_);
    // A node already in the requested state is left alone but still reported as success; only an
    // out-of-range node gives false.
    if (node >= nodes_.size() || nodes_[node].pluggedIn == pluggedIn) return node < nodes_.size();
    nodes_[node].pluggedIn = pluggedIn;
    if (pluggedIn) {
      // Unplugging leaves the generation as it is, since pluggedIn alone makes files stale. The
      // bump on replug keeps those files stale afterwards and drops reports scheduled before the
      // unplug.
      ++nodes_[node].plugGeneration;
    } else {
      waiters = TakeWaiters(node);  // their files now poll as hung up
    }
    // Copied so it runs after the lock is released, and can call back into the bus without
    // deadlocking on the non-recursive mutex.
    observer = observer_;
  }
  // Wakes blocked readers of the node, which then find their file stale and return ENODEV.
  changed_.notify_all();
  Wake(waiters);
  if (observer) observer(node, pluggedIn);
  return true;
}

bool VirtualBus::SetAnswering(std::size_t node, bool answering) {
  std::lock_guard lock(mutex_);
  if (node >= nodes_.size()) return false;
  nodes_[node].answering = answering;
  return true;
}

bool VirtualBus::SendUnsolicited(std::size_t node, const FirmwareReport& report) {
  std::lock_guard lock(mutex_);
  // Also false for a node without a command interface.
  if (node >= nodes_.size() || !nodes_[node].spec.commandInterface) return false;
  std::vector<std::uint8_t> bytes{kCommandReportId};
  bytes.insert(bytes.end(), report.begin(), report.end());
  Schedule(node, std::move(bytes));
  return true;
}

std::optional<std::string> VirtualBus::StateJson(std::size_t node) const {
  std::lock_guard lock(mutex_);
  if (node >= nodes_.size()) return std::nullopt;
  const Node& n = nodes_[node];
  std::ostringstream out;
  out << "{\"pluggedIn\":" << (n.pluggedIn ? "true" : "false")
      << ",\"answering\":" << (n.answering ? "true" : "false") << ",\"written\":" << n.written
      << ",\"commandsTaken\":" << n.commandsTaken << ",\"rejected\":" << n.firmware.RejectedCount()
      << ",\"mouse\":" << MouseStateJson(n.firmware.State()) << "}";
  return out.str();
}

IoResult VirtualBus::Open(std::size_t node, std::uint64_t& handle) {
  std::lock_guard lock(mutex_);
  if (node >= nodes_.size()) return IoResult{.error = -ENOENT};
  if (!nodes_[node].pluggedIn) return IoResult{.error = -ENODEV};
  handle = nextHandle_++;
  files_[handle] = OpenFile{
      .node = node, .generation = nodes_[node].plugGeneration, .queue = {}, .waiter = nullptr};
  return IoResult{};
}

void VirtualBus::Release(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(handle);
  if (it == files_.end()) return;
  if (it->second.waiter != nullptr) fuse_pollhandle_destroy(it->second.waiter);
  files_.erase(it);
}

VirtualBus::OpenFile* VirtualBus::Live(std::uint64_t handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return nullptr;
  const Node& node = nodes_[it->second.node];
  if (!node.pluggedIn || node.plugGeneration != it->second.generation) return nullptr;
  return &it->second;
}

IoResult VirtualBus::Read(std::uint64_t handle, std::uint8_t* buffer, std::size_t size,
                          bool nonBlocking, const std::function<bool()>& interrupted) {
  std::unique_lock lock(mutex_);
  for (;;) {
    OpenFile* file = Live(handle);
    // Checked again after every wake, so an unplug, replug or shutdown ends the read with ENODEV
    // even while reports are still queued.
    if (file == nullptr || stopping_) return IoResult{.error = -ENODEV};
    if (!file->queue.empty()) {
      const std::vector<std::uint8_t> report = std::move(file->queue.front());
      file->queue.erase(file->queue.begin());
      // Like hidraw: one report per read, cut to the caller's buffer.
      const std::size_t n = std::min(size, report.size());
      std::memcpy(buffer, report.data(), n);
      return IoResult{.error = 0, .size = n};
    }
    if (nonBlocking) return IoResult{.error = -EAGAIN};
    if (interrupted()) return IoResult{.error = -EINTR};
    // A blocking reader is woken by a report or an unplug; the timeout only lets it notice
    // that its caller gave up.
    changed_.wait_for(lock, std::chrono::milliseconds(200));
  }
}

IoResult VirtualBus::Write(std::uint64_t handle, const std::uint8_t* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  OpenFile* file = Live(handle);
  if (file == nullptr) return IoResult{.error = -ENODEV};
  Node& node = nodes_[file->node];
  ++node.written;
  const bool command =
      node.spec.commandInterface && size == kCommandReportSize && data[0] == kCommandReportId;
  if (command) {
    ++node.commandsTaken;
    const auto outcome =
        node.firmware.Take(std::span<const std::uint8_t, kFirmwareCommandSize>(data + 1, 6));
    // The firmware takes the command even when the node is not answering; only the reply is
    // dropped.
    if (outcome.answer && node.answering) {
      std::vector<std::uint8_t> report{kCommandReportId};
      report.insert(report.end(), outcome.answer->begin(), outcome.answer->end());
      Schedule(file->node, std::move(report));
    }
  }
  return IoResult{.error = 0, .size = size};
}

PollResult VirtualBus::Poll(std::uint64_t handle, fuse_pollhandle* waiter) {
  std::lock_guard lock(mutex_);
  OpenFile* file = Live(handle);
  if (file == nullptr) {
    if (waiter != nullptr) fuse_pollhandle_destroy(waiter);
    // A stale file polls as error and hang-up. The handle is destroyed, since nothing would ever
    // notify it.
    return PollResult{.error = 0, .revents = POLLERR | POLLHUP};
  }
  if (waiter != nullptr) {
    if (file->waiter != nullptr) fuse_pollhandle_destroy(file->waiter);
    file->waiter = waiter;
  }
  // Writes never block, so the file is always writable; it is readable only while reports are
  // queued.
  unsigned revents = POLLOUT | POLLWRNORM;
  if (!file->queue.empty()) revents |= POLLIN | POLLRDNORM;
  return PollResult{.error = 0, .revents = revents};
}

std::optional<NodeInfo> VirtualBus::Info(std::uint64_t handle) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(handle);
  if (it == files_.end()) return std::nullopt;
  const Node& node = nodes_[it->second.node];
  if (!node.pluggedIn || node.plugGeneration != it->second.generation) return std::nullopt;
  return NodeInfo{.vendorId = node.spec.vendorId,
                  .productId = node.spec.productId,
                  .descriptor = node.spec.descriptor};
}

std::vector<fuse_pollhandle*> VirtualBus::Deliver(std::size_t node, std::uint64_t generation,
                                                  const std::vector<std::uint8_t>& report) {
  // Called with the lock held. A report scheduled before an unplug or replug is dropped here.
  if (!nodes_[node].pluggedIn || nodes_[node].plugGeneration != generation) return {};
  for (auto& [handle, file] : files_) {
    if (file.node == node && file.generation == generation) file.queue.push_back(report);
  }
  return TakeWaiters(node);
}

std::vector<fuse_pollhandle*> VirtualBus::TakeWaiters(std::size_t node) {
  std::vector<fuse_pollhandle*> waiters;
  for (auto& [handle, file] : files_) {
    // Each waiter is cleared as it is taken, so it is notified and destroyed only once. Callers
    // pass the result to Wake after releasing the lock.
    if (file.node == node && file.waiter != nullptr) {
      waiters.push_back(file.waiter);
      file.waiter = nullptr;
    }
  }
  return waiters;
}

void VirtualBus::Schedule(std::size_t node, std::vector<std::uint8_t> report) {
  // Called with the lock held. With latencyMs 20, the report falls due 20 ms from now.
  const auto due = Clock::now() + std::chrono::milliseconds(nodes_[node].spec.latencyMs);
  // The multimap keeps due times sorted, and equal due times stay in insertion order. The
  // generation is captured now, so a replug before delivery drops the report.
  pending_.emplace(due, Pending{.node = node,
                                .generation = nodes_[node].plugGeneration,
                                .report = std::move(report)});
  changed_.notify_all();
}

void VirtualBus::DeliveryLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto due = pending_.begin()->first;
    if (Clock::now() < due) {
      // Loops back instead of delivering, since an earlier report may have been scheduled during
      // the wait.
      changed_.wait_until(lock, due);
      continue;
    }
    Pending next = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
    const auto waiters = Deliver(next.node, next.generation, next.report);
    // Wakes readers blocked in Read so they find the new report.
    changed_.notify_all();
    lock.unlock();
    Wake(waiters);
    lock.lock();
  }
}

void VirtualBus::Wake(const std::vector<fuse_pollhandle*>& waiters) {
  for (fuse_pollhandle* waiter : waiters) {
    (void)fuse_notify_poll(waiter);
    fuse_pollhandle_destroy(waiter);
  }
}

}  // namespace qv::vr
