#include "platform/win32/win32_event_loop.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

// Windows 10 1803 and later; older systems and Wine without it get a plain waitable timer.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

constexpr wchar_t kLoopClass[] = L"QvEventLoop";
constexpr UINT kWakeMessage = WM_APP + 0x300;
constexpr UINT_PTR kDeadlineTimerId = 1;
// Timers due at once fire together; a timer of interval 0 must not hold a modal loop forever.
constexpr int kMostTimersPerTick = 64;

UniqueHandle CreateDeadlineTimer() {
  UniqueHandle timer(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                            TIMER_ALL_ACCESS));
  if (!timer.Valid()) timer.Reset(CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
  return timer;
}

}  // namespace

Win32EventLoop::Win32EventLoop() : epoch_(Clock::now()) {
  (void)MakeHiddenWindow(kLoopClass, HiddenWindowKind::MessageOnly, this);
  timer_ = CreateDeadlineTimer();
  timers_.SetStartedHandler([this] { ArmWindowTimer(); });
}

Win32EventLoop::~Win32EventLoop() {
  timers_.SetStartedHandler({});
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

std::unique_ptr<Timer> Win32EventLoop::CreateTimer() {
  return timers_.Create();
}

void Win32EventLoop::Wake() {
  // One wake-up in the queue is enough: it runs everything posted before it is handled.
  if (window_ == nullptr || wakePending_.exchange(true)) return;
  if (!PostMessageW(static_cast<HWND>(window_), kWakeMessage, 0, 0)) wakePending_.store(false);
}

void Win32EventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  Wake();
}

void Win32EventLoop::Terminate() {
  terminating_.store(true);
  Wake();
}

bool Win32EventLoop::RunPosted() {
  std::size_t count = 0;
  {
    std::lock_guard lock(postedMutex_);
    count = posted_.size();
  }
  std::size_t ran = 0;
  for (; ran < count; ++ran) {
    std::function<void()> task;
    {
      std::lock_guard lock(postedMutex_);
      // A nested run (a task's own wait) may have taken the rest.
      if (posted_.empty()) break;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
  }
  return ran > 0;
}

bool Win32EventLoop::FireDueTimers() {
  int fired = 0;
  while (fired < kMostTimersPerTick && timers_.FireOneDue()) ++fired;
  return fired > 0;
}

std::intptr_t Win32EventLoop::OnMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
  if (message != kWakeMessage && message != WM_TIMER) {
    return DefWindowProcW(static_cast<HWND>(window_), message, wParam, lParam);
  }
  if (message == kWakeMessage) {
    wakePending_.store(false);
    (void)RunPosted();
    bool more = false;
    {
      std::lock_guard lock(postedMutex_);
      more = !posted_.empty();
    }
    if (more) Wake();
  } else {
    (void)FireDueTimers();
  }
  ArmWindowTimer();
  return 0;
}

void Win32EventLoop::ArmWindowTimer() {
  if (window_ == nullptr) return;
  HWND hwnd = static_cast<HWND>(window_);
  const std::optional<Clock::time_point> next = timers_.NextDeadline();
  if (!next) {
    KillTimer(hwnd, kDeadlineTimerId);
    return;
  }
  const auto wait = std::max(Clock::duration::zero(), *next - Clock::now());
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  const auto elapse = static_cast<UINT>(std::clamp<long long>(ms, USER_TIMER_MINIMUM, 0x7FFFFFFF));
  SetTimer(hwnd, kDeadlineTimerId, elapse, nullptr);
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
  HANDLE handles[1] = {timer_.Get()};
  DWORD count = 0;
  DWORD timeoutMs = INFINITE;
  if (next) {
    const auto wait = std::max(Clock::duration::zero(), *next - Clock::now());
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>>(
            wait);
    // A negative due time is relative, in 100 ns; zero would wait forever on some systems.
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<LONGLONG>(1, ticks.count());
    if (timer_.Valid() && SetWaitableTimer(timer_.Get(), &due, 0, nullptr, nullptr, FALSE) != 0) {
      count = 1;
    } else {
      // Rounded up, so the timer is due when the wait ends.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
      timeoutMs = static_cast<DWORD>(std::min<long long>(ms, 0x7FFFFFFF));
    }
  }
  // Posts arrive as the window's wake-up message, so the queue is all there is to watch.
  const DWORD woke =
      MsgWaitForMultipleObjectsEx(count, handles, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (count == 1) CancelWaitableTimer(timer_.Get());
  if (woke == WAIT_FAILED) {
    // A wait that cannot wait would turn the loop into a spin: the deadline timer is given up
    // for the millisecond timeout, and this round sleeps a little.
    timer_.Reset();
    ::Sleep(1);
  }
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
