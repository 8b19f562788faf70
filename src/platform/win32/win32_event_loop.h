#pragma once
// The Windows event loop: timers by deadline, tasks posted from any thread, and the thread's
// window messages, dispatched on the thread that waits. Posts and deadlines reach the loop as
// messages to a message-only window of its own (a wake-up message and WM_TIMER), because
// Windows' own modal loops (menus, message boxes, the common dialogs, the move loop) dispatch
// messages but never wait on a program's kernel objects. A wait of the loop itself sleeps in
// MsgWaitForMultipleObjectsEx until the next deadline (a waitable timer, high resolution where
// Windows has it, for deadlines finer than WM_TIMER's), a post or a window message; it never
// spins.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/deadline_timers.h"
#include "platform/event_loop.h"
#include "platform/win32/unique_handle.h"

namespace qv::win32 {

class Win32EventLoop final : public EventLoop {
 public:
  using Clock = std::chrono::steady_clock;

  Win32EventLoop();
  ~Win32EventLoop() override;
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  // False when the loop's window could not be made; the loop is unusable then.
  [[nodiscard]] bool Valid() const { return window_ != nullptr; }

  [[nodiscard]] std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  [[nodiscard]] bool WaitUntil(const std::function<bool()>& done) override;
  void Run() override;
  // Safe from any thread, a console control handler included.
  void Terminate() override;
  [[nodiscard]] bool Terminating() const override { return terminating_.load(); }
  void Sleep(int ms) override;
  [[nodiscard]] std::int64_t NowMs() const override;

  // The loop window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { window_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  // Runs the tasks queued when it started, one at a time, so that a task that opens a modal
  // loop lets the next ones run inside it in their order.
  [[nodiscard]] bool RunPosted();
  [[nodiscard]] bool FireDueTimers();
  // Dispatches the window messages that are waiting; true when there were any.
  [[nodiscard]] bool DispatchMessages();
  void Wake();
  // Sets the window's WM_TIMER to the next deadline (or kills it when no timer runs).
  void ArmWindowTimer();
  void SleepUntilNextEvent();

  void* window_ = nullptr;  // HWND, message-only
  UniqueHandle timer_;      // empty: the wait's own millisecond timeout instead
  std::atomic<bool> terminating_{false};
  std::atomic<bool> wakePending_{false};
  Clock::time_point epoch_;
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  DeadlineTimerSet timers_;
};

}  // namespace qv::win32
