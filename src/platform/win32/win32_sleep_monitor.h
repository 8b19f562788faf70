#pragma once
// The SleepMonitor port on WM_POWERBROADCAST: a hidden window hears PBT_APMRESUMEAUTOMATIC,
// which Windows sends on every resume, whether or not a user is at the machine. The window is
// a top-level one that is never shown: Windows broadcasts the power messages to top-level
// windows only, and a message-only window would never hear them.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/event_loop.h"
#include "platform/sleep_monitor.h"

namespace qv::win32 {

class Win32SleepMonitor final : public SleepMonitor {
 public:
  // Must be made on the event loop's thread, which then dispatches the window's messages.
  // nullptr when the window cannot be made.
  [[nodiscard]] static std::unique_ptr<Win32SleepMonitor> Create(EventLoop& loop);
  ~Win32SleepMonitor() override;
  Win32SleepMonitor(const Win32SleepMonitor&) = delete;
  Win32SleepMonitor& operator=(const Win32SleepMonitor&) = delete;

  void SetResumeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

  // The window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { window_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  // From the window: the system has resumed.
  void OnResumed();

 private:
  explicit Win32SleepMonitor(EventLoop& loop) : loop_(loop) {}

  EventLoop& loop_;
  void* window_ = nullptr;  // HWND
  std::function<void()> handler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv::win32
