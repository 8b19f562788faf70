/*
 * Watches for the system resuming through a hidden top-level window, and runs the resume handler
 * later on the event loop rather than inside the window procedure. Each posted task captures a
 * weak pointer to the shared alive_ flag. A task that runs after the monitor has been destroyed
 * finds the flag expired and does nothing.
 */
#include "platform/win32/win32_sleep_monitor.h"

#include <windows.h>

#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"qv217r.PowerNotifications";

}  // namespace

std::unique_ptr<Win32SleepMonitor> Win32SleepMonitor::Create(EventLoop& loop) {
  std::unique_ptr<Win32SleepMonitor> monitor(new Win32SleepMonitor(loop));
  if (MakeHiddenWindow(kWindowClass, HiddenWindowKind::TopLevel, monitor.get()) == nullptr) {
    return nullptr;
  }
  return monitor;
}

Win32SleepMonitor::~Win32SleepMonitor() {
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
  // Releasing the only shared owner expires every weak pointer held by tasks already posted.
  alive_.reset();
}

std::intptr_t Win32SleepMonitor::OnMessage(unsigned message, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
  if (message == WM_POWERBROADCAST && wParam == PBT_APMRESUMEAUTOMATIC) {
    OnResumed();
    // TRUE acknowledges the power broadcast; every other power event goes to DefWindowProcW.
    return TRUE;
  }
  return DefWindowProcW(static_cast<HWND>(window_), message, wParam, lParam);
}

void Win32SleepMonitor::OnResumed() {
  // Out of the window procedure: writing the profile pumps the loop.
  loop_.Post([this, alive = std::weak_ptr<bool>(alive_)] {
    // The task also does nothing when no resume handler has been set.
    if (alive.expired() || !handler_) return;
    auto handler = handler_;
    handler();
  });
}

}  // namespace qv::win32
