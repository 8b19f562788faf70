#pragma once
// The event loop of the command-line tool: timers by deadline and tasks posted from any
// thread, dispatched on the thread that waits. A wait sleeps in ppoll() until the next
// deadline or post; it never spins. The deadline is given to the kernel as an absolute time
// (a timerfd): a relative timeout would start late by however long the thread waited for a
// processor between reading the clock and going to sleep, which grows with the machine's load.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/deadline_timers.h"
#include "platform/event_loop.h"

namespace qv {

class PollEventLoop final : public EventLoop {
 public:
  using Clock = std::chrono::steady_clock;

  PollEventLoop();
  ~PollEventLoop() override;
  PollEventLoop(const PollEventLoop&) = delete;
  PollEventLoop& operator=(const PollEventLoop&) = delete;

  // False when the wake-up descriptor could not be made; the loop is unusable then.
  [[nodiscard]] bool Valid() const { return wakeFd_ >= 0; }

  [[nodiscard]] std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  [[nodiscard]] bool WaitUntil(const std::function<bool()>& done) override;
  void Run() override;
  // Safe from any thread and from a signal handler.
  void Terminate() override;
  [[nodiscard]] bool Terminating() const override { return terminating_.load(); }
  void Sleep(int ms) override;
  [[nodiscard]] std::int64_t NowMs() const override;

 private:
  [[nodiscard]] bool RunPosted();
  void SleepUntilNextEvent();
  void Wake();

  int wakeFd_ = -1;
  int timerFd_ = -1;  // -1: relative timeouts instead
  std::atomic<bool> terminating_{false};
  Clock::time_point epoch_;
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  DeadlineTimerSet timers_;
};

}  // namespace qv
