#pragma once
// A thread that sleeps in poll() on one descriptor and calls back whenever it is readable (or
// in error). It has no timeout: with nothing to read it never wakes.

#include <functional>
#include <memory>
#include <thread>

#include "platform/linux/unique_fd.h"

namespace qv::linux_hid {

class FdWatchThread {
 public:
  // onReady runs on the thread; returning false ends the thread. nullptr when the thread's
  // wake-up descriptor cannot be made.
  [[nodiscard]] static std::unique_ptr<FdWatchThread> Start(int fd, std::function<bool()> onReady);
  FdWatchThread(const FdWatchThread&) = delete;
  FdWatchThread& operator=(const FdWatchThread&) = delete;
  // Wakes the thread and waits for it to end.
  ~FdWatchThread();

 private:
  FdWatchThread() = default;
  void Loop(int fd, const std::function<bool()>& onReady) const;

  UniqueFd stop_;
  std::thread thread_;
};

}  // namespace qv::linux_hid
