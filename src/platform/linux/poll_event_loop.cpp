/*
 * Runs the command-line event loop on two descriptors. Post and Terminate write to an eventfd to
 * wake a sleeping waiter, and a timerfd is armed at the next timer deadline as an absolute time.
 * WaitUntil loops: it runs all posted tasks, or fires one due timer, or sleeps in ppoll until a
 * descriptor is readable, rechecking done after each step. When the timerfd is missing or cannot
 * be armed, the sleep uses a relative ppoll timeout computed from the clock instead.
 */
#include "platform/linux/poll_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>

namespace qv {

PollEventLoop::PollEventLoop() : epoch_(Clock::now()) {
  // Both descriptors are non-blocking, so neither Wake nor Drain can stall. A failed eventfd
  // leaves -1, which Valid reports.
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // steady_clock is CLOCK_MONOTONIC, so its deadlines are the timerfd's absolute times.
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
}

PollEventLoop::~PollEventLoop() {
  if (wakeFd_ >= 0) close(wakeFd_);
  if (timerFd_ >= 0) close(timerFd_);
}

std::unique_ptr<Timer> PollEventLoop::CreateTimer() {
  return timers_.Create();
}

void PollEventLoop::Wake() {
  // Each write adds to the eventfd counter, and any non-zero count makes it readable to ppoll.
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  // A full counter already means a wake-up is pending, so a failed write loses nothing.
  (void)!write(wakeFd_, &one, sizeof one);
}

void PollEventLoop::Post(std::function<void()> task) {
  {
    // The lock is held only for the push. Wake runs after the lock is released, so a poster never
    // waits on task execution.
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  Wake();
}

void PollEventLoop::Terminate() {
  terminating_.store(true);
  Wake();
}

// The queue is swapped out under the lock and run without it. A task can therefore Post again
// without deadlocking, and those new tasks run on the next pass. The result says whether anything
// ran.
bool PollEventLoop::RunPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(postedMutex_);
    batch.swap(posted_);
  }
  for (auto& task : batch) task();
  return !batch.empty();
}

namespace {

// Splits a nanosecond count, so 2'500'000'000 ns gives tv_sec 2 and tv_nsec 500'000'000. Both
// callers pass non-negative values.
timespec ToTimespec(std::chrono::nanoseconds ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
  t.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
  return t;
}

// Reading an eventfd or a timerfd resets it; without this read it would stay readable and ppoll
// would return at once forever.
void Drain(const pollfd& fd) {
  if ((fd.revents & POLLIN) == 0) return;
  std::uint64_t count = 0;
  (void)!read(fd.fd, &count, sizeof count);
}

}  // namespace

void PollEventLoop::SleepUntilNextEvent() {
  std::optional<Clock::time_point> next = timers_.NextDeadline();
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {timerFd_, POLLIN, 0}};
  // The timerfd joins the poll set only once it has been armed.
  nfds_t count = wakeFd_ >= 0 ? 1 : 0;
  timespec timeout{};
  timespec* timeoutPtr = nullptr;
  if (next && timerFd_ >= 0 && wakeFd_ >= 0) {
    itimerspec at{};
    // Zero would disarm the timer: a deadline at the clock's start is as good as one ns later.
    const auto since =
        std::max(std::chrono::nanoseconds(1),
                 std::chrono::duration_cast<std::chrono::nanoseconds>(next->time_since_epoch()));
    at.it_value = ToTimespec(since);
    // On success the relative timeout is dropped, so ppoll sleeps until a descriptor fires. On
    // failure next stays set and the relative timeout below is used.
    if (timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &at, nullptr) == 0) {
      count = 2;
      next.reset();
    }
  }
  if (next) {
    // A deadline already past gives a zero timeout, so ppoll returns immediately.
    const auto wait = std::max(Clock::duration::zero(), *next - Clock::now());
    timeout = ToTimespec(std::chrono::duration_cast<std::chrono::nanoseconds>(wait));
    timeoutPtr = &timeout;
  }
  // With no deadline, timeoutPtr stays null and ppoll sleeps until a Post or Terminate.
  if (ppoll(fds, count, timeoutPtr, nullptr) > 0) {
    for (nfds_t i = 0; i < count; ++i) Drain(fds[i]);
  }
}

// Returns false when Terminate comes before done. Posted tasks go before timers, and only one
// timer fires per pass, so done and terminating_ are rechecked between timers.
bool PollEventLoop::WaitUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (terminating_.load()) return false;
    if (RunPosted() || timers_.FireOneDue()) continue;
    SleepUntilNextEvent();
  }
  return true;
}

// Ends only after Terminate.
void PollEventLoop::Run() {
  (void)WaitUntil([this] { return terminating_.load(); });
}

void PollEventLoop::Sleep(int ms) {
  // Blocks the thread outright: posted tasks and timers wait until it returns.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t PollEventLoop::NowMs() const {
  // Milliseconds since this loop was constructed, not since boot.
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch_).count();
}

}  // namespace qv
