/*
 * Watches one folder through an inotify descriptor. Start creates the non-blocking descriptor and
 * its watch, then an FdWatchThread calls Drain when the descriptor becomes readable. Drain runs on
 * that thread and posts each changed name to the event loop, where the callback runs. The callback
 * sits in a shared Receiver that every posted task holds. The destructor stops the thread first
 * and then clears the callback, so tasks still queued find nothing to call.
 */
#include "platform/linux/inotify_folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace qv::linux_os {
namespace {

// A copy is told once it is complete, a file replaced in one step when it is renamed in.
constexpr std::uint32_t kChangeMask = IN_CLOSE_WRITE | IN_MOVED_TO;

}  // namespace

struct InotifyFolderWatch::Receiver {
  std::function<void(const std::string&)> changed;  // cleared when the watch goes
};

InotifyFolderWatch::InotifyFolderWatch(EventLoop& loop)
    : loop_(loop), receiver_(std::make_shared<Receiver>()) {}

InotifyFolderWatch::~InotifyFolderWatch() {
  thread_.reset();
  receiver_->changed = nullptr;
}

bool InotifyFolderWatch::Start(const std::filesystem::path& folder,
                               std::function<void(const std::string& name)> changed) {
  // A second Start on a running watch is refused, and the first folder stays watched.
  if (thread_) return false;
  inotify_ = linux_hid::UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify_.Valid() || ::inotify_add_watch(inotify_.Get(), folder.c_str(), kChangeMask) < 0) {
    return false;
  }
  receiver_->changed = std::move(changed);
  thread_ = linux_hid::FdWatchThread::Start(inotify_.Get(), [this] { return Drain(); });
  return thread_ != nullptr;
}

bool InotifyFolderWatch::Drain() const {
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(inotify_.Get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // True only for EAGAIN, meaning the queue is drained for now; any other error, like end of
    // stream below, gives false.
    if (n < 0) return errno == EAGAIN;
    if (n == 0) return false;
    for (ssize_t pos = 0; pos < n;) {
      inotify_event header{};
      // The header is copied out instead of being cast in place. The name follows it, padded with
      // zeros to header.len bytes, so the string ends at its first zero.
      std::memcpy(&header, buffer.data() + pos, sizeof header);
      std::string name =
          header.len > 0 ? std::string(buffer.data() + pos + sizeof header) : std::string();
      pos += static_cast<ssize_t>(sizeof header + header.len);
      // Events without a name (on the folder itself) are skipped, as is any event whose mask has
      // neither IN_CLOSE_WRITE nor IN_MOVED_TO.
      if (name.empty() || (header.mask & kChangeMask) == 0) continue;
      loop_.Post([receiver = receiver_, name = std::move(name)] {
        if (receiver->changed) receiver->changed(name);
      });
    }
  }
}

}  // namespace qv::linux_os
