/*
 * Provides the process's id, its executable's folder, the allocator threshold and signal watches.
 * A watch carries a signal through a non-blocking pipe. NoteSignal writes one byte into the write
 * end that gWriteFds holds for the signal's kind, and a FdWatchThread drains the read end and
 * posts the handler to the loop. Only one watch per kind can claim that slot. The destructor
 * restores the previous handlers, releases the slot and joins the thread.
 */
#include "platform/linux/linux_process.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <system_error>
#include <vector>

#include "platform/linux/fd_watch_thread.h"
#include "platform/linux/unique_fd.h"

namespace qv::linux_os {
namespace {

using linux_hid::FdWatchThread;
using linux_hid::UniqueFd;

constexpr std::size_t kSignalKinds = 2;

// Slot 0 is shared by SIGINT and SIGTERM; slot 1 holds SIGUSR1.
std::size_t KindIndex(ProcessSignal signal) {
  return signal == ProcessSignal::User ? 1 : 0;
}

std::vector<int> SignalNumbers(ProcessSignal signal) {
  if (signal == ProcessSignal::User) return {SIGUSR1};
  return {SIGINT, SIGTERM};
}

// The pipe each kind's handler writes into; -1 while nobody watches. Lock-free atomics are
// safe to read in a signal handler.
std::array<std::atomic<int>, kSignalKinds> gWriteFds{-1, -1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteSignal(int number) {
  // errno is saved and restored because write may change it under the code the signal interrupted.
  const int saved = errno;
  const int fd = gWriteFds[number == SIGUSR1 ? 1 : 0].load();
  const char byte = 1;
  // A full pipe already holds a wake-up; losing this byte loses nothing.
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

class PipeSignalWatch final : public SignalWatch {
 public:
  PipeSignalWatch(ProcessSignal signal, UniqueFd readEnd, UniqueFd writeEnd)
      : signal_(signal), read_(std::move(readEnd)), write_(std::move(writeEnd)) {}

  // False when another watch holds the signal or the handler cannot be installed.
  [[nodiscard]] bool Start(EventLoop& loop, std::function<void()> handler) {
    int expected = -1;
    // The slot is claimed only if it still holds -1, so a second watch for the same kind fails.
    if (!gWriteFds[KindIndex(signal_)].compare_exchange_strong(expected, write_.Get())) {
      return false;
    }
    // Recorded so that the destructor clears only a slot this watch actually claimed.
    owner_ = true;
    thread_ = FdWatchThread::Start(read_.Get(), [this, &loop, h = std::move(handler)] {
      char bytes[64];
      // Reads until the non-blocking pipe is empty, so a burst of signals becomes one posted call.
      while (::read(read_.Get(), bytes, sizeof bytes) > 0) {
      }
      loop.Post(h);
      return true;
    });
    // On failure the destructor still releases the claimed slot.
    if (!thread_) return false;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : SignalNumbers(signal_)) {
      struct sigaction previous {};
      // If installing fails partway, the handlers already installed are in previous_, and the
      // destructor puts them back.
      if (::sigaction(number, &action, &previous) != 0) return false;
      previous_.push_back({number, previous});
    }
    return true;
  }

  ~PipeSignalWatch() override {
    for (const auto& [number, previous] : previous_) (void)::sigaction(number, &previous, nullptr);
    // Handlers are restored before the slot is cleared, and the thread is joined last.
    if (owner_) gWriteFds[KindIndex(signal_)].store(-1);
    thread_.reset();
  }
  PipeSignalWatch(const PipeSignalWatch&) = delete;
  PipeSignalWatch& operator=(const PipeSignalWatch&) = delete;

 private:
  struct Installed {
    int number;
    struct sigaction previous;
  };
  ProcessSignal signal_;
  UniqueFd read_;
  UniqueFd write_;
  bool owner_ = false;
  std::vector<Installed> previous_;
  std::unique_ptr<FdWatchThread> thread_;
};

}  // namespace

int ProcessId() {
  return static_cast<int>(::getpid());
}

void ReturnLargeBlocksWhenFreed() {
  // A fixed threshold also stops glibc from raising it to the size of the last freed block.
  constexpr int kLargeBlock = 128 * 1024;
  (void)mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

std::filesystem::path ExecutableFolder(const char* argv0) {
  std::error_code ec;
  // Fails when /proc is not mounted; the code then falls back to argv0.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.parent_path();
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "", ec).parent_path();
}

std::unique_ptr<SignalWatch> LinuxProcessSignals::Watch(ProcessSignal signal, EventLoop& loop,
                                                        std::function<void()> handler) {
  int fds[2];
  // Non-blocking, so the signal handler's write never blocks and the reader's drain loop ends on
  // an empty pipe.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  auto watch = std::make_unique<PipeSignalWatch>(signal, UniqueFd(fds[0]), UniqueFd(fds[1]));
  if (!watch->Start(loop, std::move(handler))) return nullptr;
  return watch;
}

}  // namespace qv::linux_os
