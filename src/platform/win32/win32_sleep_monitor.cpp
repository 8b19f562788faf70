#include "platform/win32/win32_sleep_monitor.h"

#include <windows.h>

#include "platform/win32/hidden_window.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"qv217r.PowerNotifications";

LRESULT CALLBACK PowerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_POWERBROADCAST && wParam == PBT_APMRESUMEAUTOMATIC) {
    auto* monitor = reinterpret_cast<Win32SleepMonitor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (monitor != nullptr) monitor->OnResumed();
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<Win32SleepMonitor> Win32SleepMonitor::Create(EventLoop& loop) {
  std::unique_ptr<Win32SleepMonitor> monitor(new Win32SleepMonitor(loop));
  HWND window =
      MakeHiddenWindow(kWindowClass, PowerProc, HiddenWindowKind::TopLevel, monitor.get());
  if (window == nullptr) return nullptr;
  monitor->window_ = window;
  return monitor;
}

Win32SleepMonitor::~Win32SleepMonitor() {
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
  alive_.reset();
}

void Win32SleepMonitor::OnResumed() {
  // Out of the window procedure: writing the profile pumps the loop.
  loop_.Post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired() || !handler_) return;
    auto handler = handler_;
    handler();
  });
}

}  // namespace qv::win32
