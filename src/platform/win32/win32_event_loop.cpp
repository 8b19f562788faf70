#include "platform/win32/win32_event_loop.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace qv::win32 {
namespace {

// Windows 10 1803 and later; older systems and Wine without it get a plain waitable timer.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

HANDLE CreateDeadlineTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

}  // namespace

Win32EventLoop::Win32EventLoop() : epoch_(Clock::now()) {
  wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  timer_ = CreateDeadlineTimer();
}

Win32EventLoop::~Win32EventLoop() {
  if (wakeEvent_ != nullptr) CloseHandle(wakeEvent_);
  if (timer_ != nullptr) CloseHandle(timer_);
}

std::unique_ptr<Timer> Win32EventLoop::CreateTimer() {
  return timers_.Create();
}

void Win32EventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  if (wakeEvent_ != nullptr) SetEvent(wakeEvent_);
}

void Win32EventLoop::Terminate() {
  terminating_.store(true);
  if (wakeEvent_ != nullptr) SetEvent(wakeEvent_);
}

bool Win32EventLoop::RunPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(postedMutex_);
    batch.swap(posted_);
  }
  for (auto& task : batch) task();
  return !batch.empty();
}

bool Win32EventLoop::DispatchMessages() {
  bool any = false;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    any = true;
    if (message.message == WM_QUIT) {
      terminating_.store(true);
      return true;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return any;
}

void Win32EventLoop::SleepUntilNextEvent() {
  const std::optional<Clock::time_point> next = timers_.NextDeadline();
  HANDLE handles[2] = {wakeEvent_, timer_};
  DWORD count = 1;
  DWORD timeoutMs = INFINITE;
  if (next) {
    const auto wait = std::max(Clock::duration::zero(), *next - Clock::now());
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>>(
            wait);
    // A negative due time is relative, in 100 ns; zero would wait forever on some systems.
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<LONGLONG>(1, ticks.count());
    if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != 0) {
      count = 2;
    } else {
      // Rounded up, so the timer is due when the wait ends.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
      timeoutMs = static_cast<DWORD>(std::min<long long>(ms, 0x7FFFFFFF));
    }
  }
  (void)MsgWaitForMultipleObjectsEx(count, handles, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (count == 2) CancelWaitableTimer(timer_);
}

bool Win32EventLoop::WaitUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (terminating_.load()) return false;
    if (RunPosted() || DispatchMessages() || timers_.FireOneDue()) continue;
    SleepUntilNextEvent();
  }
  return true;
}

void Win32EventLoop::Run() {
  (void)WaitUntil([this] { return terminating_.load(); });
}

void Win32EventLoop::Sleep(int ms) {
  if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

std::int64_t Win32EventLoop::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch_).count();
}

}  // namespace qv::win32
