#include "platform/linux/fd_watch_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace qv::linux_hid {

std::unique_ptr<FdWatchThread> FdWatchThread::Start(int fd, std::function<bool()> onReady) {
  std::unique_ptr<FdWatchThread> watch(new FdWatchThread());
  watch->stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!watch->stop_.Valid()) return nullptr;
  watch->thread_ =
      std::thread([self = watch.get(), fd, ready = std::move(onReady)] { self->Loop(fd, ready); });
  return watch;
}

FdWatchThread::~FdWatchThread() {
  const std::uint64_t one = 1;
  // If the wake-up write failed the thread could never be joined; eventfd only fails on
  // overflow, which a single writer cannot reach.
  (void)RetryOnEintr([&] { return ::write(stop_.Get(), &one, sizeof one); });
  if (thread_.joinable()) thread_.join();
}

void FdWatchThread::Loop(int fd, const std::function<bool()>& onReady) const {
  for (;;) {
    pollfd fds[2] = {{.fd = fd, .events = POLLIN, .revents = 0},
                     {.fd = stop_.Get(), .events = POLLIN, .revents = 0}};
    const int n = RetryOnEintr([&] { return ::poll(fds, 2, -1); });
    if (n < 0 || fds[1].revents != 0) return;
    if (fds[0].revents & POLLNVAL) return;
    if (fds[0].revents != 0 && !onReady()) return;
  }
}

}  // namespace qv::linux_hid
