/*
 * Watches one folder with inotify and reports hidraw nodes as NodeEvents. Start adds the watch,
 * fills `present` with the nodes already there in NodeOrderLess order, and starts a watch thread.
 * After that, DrainEvents runs on the thread and passes each add or remove to the sink. Each added
 * node is probed, and its release number comes from its sidecar file.
 */
#include "platform/linux/folder_node_source.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/linux/release_number.h"

namespace qv::linux_hid {

namespace {

// Moves count as adds and removes, so a node renamed into or out of the folder is reported.
constexpr std::uint32_t kAddMask = IN_CREATE | IN_MOVED_TO;
constexpr std::uint32_t kRemoveMask = IN_DELETE | IN_MOVED_FROM;

std::vector<std::string> ListNodeNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (FolderNodeSource::IsNodeName(name)) names.push_back(std::move(name));
  }
  (void)::closedir(dir);
  // Sorting gives the nodes present at start a fixed order.
  std::sort(names.begin(), names.end(), NodeOrderLess);
  return names;
}

}  // namespace

FolderNodeSource::FolderNodeSource(std::string folder) : folder_(std::move(folder)) {}

FolderNodeSource::~FolderNodeSource() {
  // Resetting joins the watch thread, which calls DrainEvents on this object, before sink_ and
  // inotify_ are destroyed.
  thread_.reset();
}

bool FolderNodeSource::IsNodeName(const std::string& name) {
  return name.starts_with("hidraw") && name.find('.') == std::string::npos;
}

bool FolderNodeSource::Start(Sink sink, std::vector<NodeEvent>& present) {
  sink_ = std::move(sink);
  inotify_ = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify_.Valid()) return false;
  // The watch exists before the listing, so a node that appears meanwhile is still reported,
  // possibly both in `present` and as an event.
  if (::inotify_add_watch(inotify_.Get(), folder_.c_str(), kAddMask | kRemoveMask) < 0) {
    return false;
  }
  for (const auto& name : ListNodeNames(folder_)) present.push_back(Added(name));
  thread_ = FdWatchThread::Start(inotify_.Get(), [this] { return DrainEvents(); });
  // When the thread cannot start, `present` has already been filled but false is returned.
  return thread_ != nullptr;
}

NodeEvent FolderNodeSource::Added(const std::string& name) const {
  const std::string path = folder_ + "/" + name;
  NodeEvent event;
  event.kind = NodeEvent::Kind::Added;
  event.path = path;
  event.probe = ProbeNode(path);
  // A missing or unreadable sidecar gives release number 0.
  event.versionNumber = ReadReleaseNumberFile(ReleaseSidecarPath(path)).value_or(0);
  return event;
}

bool FolderNodeSource::DrainEvents() {
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n =
        RetryOnEintr([&] { return ::read(inotify_.Get(), buffer.data(), buffer.size()); });
    // With a non-blocking descriptor, EAGAIN means the queue is empty, and returning true keeps
    // the thread waiting. Any other error ends it.
    if (n < 0) return errno == EAGAIN;
    if (n == 0) return false;
    for (ssize_t pos = 0; pos < n;) {
      inotify_event header{};
      // Events have variable length, so later headers may sit unaligned; memcpy reads them without
      // relying on alignment.
      std::memcpy(&header, buffer.data() + pos, sizeof header);
      // The name field is NUL-padded within len, so the string stops at the first NUL.
      const std::string name =
          header.len > 0 ? std::string(buffer.data() + pos + sizeof header) : std::string();
      pos += static_cast<ssize_t>(sizeof header + header.len);
      if (!IsNodeName(name)) continue;
      if (header.mask & kAddMask) sink_(Added(name));
      if (header.mask & kRemoveMask) {
        NodeEvent removed;
        removed.kind = NodeEvent::Kind::Removed;
        removed.path = folder_ + "/" + name;
        sink_(std::move(removed));
      }
    }
  }
}

}  // namespace qv::linux_hid
