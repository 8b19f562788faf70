#pragma once
// The Windows event loop: timers by deadline, tasks posted from any thread, and the thread's
// window messages, dispatched on the thread that waits. A wait sleeps in
// MsgWaitForMultipleObjectsEx until the next deadline (a waitable timer, high resolution where
// Windows has it), a post or a window message; it never spins.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/deadline_timers.h"
#include "platform/event_loop.h"

namespace qv::win32 {

class Win32EventLoop final : public EventLoop {
 public:
  using Clock = std::chrono::steady_clock;

  Win32EventLoop();
  ~Win32EventLoop() override;
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  // False when the wake-up event could not be made; the loop is unusable then.
  [[nodiscard]] bool Valid() const { return wakeEvent_ != nullptr; }

  [[nodiscard]] std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  [[nodiscard]] bool WaitUntil(const std::function<bool()>& done) override;
  void Run() override;
  // Safe from any thread, a console control handler included.
  void Terminate() override;
  [[nodiscard]] bool Terminating() const override { return terminating_.load(); }
  void Sleep(int ms) override;
  [[nodiscard]] std::int64_t NowMs() const override;

 private:
  [[nodiscard]] bool RunPosted();
  // Dispatches the window messages that are waiting; true when there were any.
  [[nodiscard]] bool DispatchMessages();
  void SleepUntilNextEvent();

  void* wakeEvent_ = nullptr;  // HANDLE
  void* timer_ = nullptr;      // HANDLE; null: the wait's own millisecond timeout instead
  std::atomic<bool> terminating_{false};
  Clock::time_point epoch_;
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  DeadlineTimerSet timers_;
};

}  // namespace qv::win32
