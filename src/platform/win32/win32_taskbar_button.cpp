#include "platform/win32/win32_taskbar_button.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"qv217r.TaskbarButton";

}  // namespace

std::unique_ptr<Win32TaskbarButton> Win32TaskbarButton::Create(const std::wstring& title) {
  std::unique_ptr<Win32TaskbarButton> button(new Win32TaskbarButton());
  // A popup with a system menu: the taskbar offers restore, minimize and close for it, and
  // Wine gives it a window manager's frame-less window, which an X taskbar lists.
  HWND hwnd =
      MakeWindow(kWindowClass, {}, {.style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX}, button.get());
  if (hwnd == nullptr) return nullptr;
  SetWindowTextW(hwnd, title.c_str());
  // Nothing of it is ever drawn, wherever it is.
  UniqueGdiObject empty(CreateRectRgn(0, 0, 0, 0));
  if (empty.Valid() && SetWindowRgn(hwnd, empty.As<HRGN>(), FALSE) != 0) (void)empty.Release();
  return button;
}

Win32TaskbarButton::~Win32TaskbarButton() {
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

void Win32TaskbarButton::Carry(Win32FormWindow& window) {
  carried_ = window.Handle();
  window.SetTaskbarButton(window_);
}

std::intptr_t Win32TaskbarButton::OnMessage(unsigned message, std::uintptr_t wParam,
                                            std::intptr_t lParam) {
  HWND hwnd = static_cast<HWND>(window_);
  switch (message) {
    case WM_ACTIVATE: {
      // Clicked on the taskbar: the window the user was in takes over (a dialog over the
      // main window, or the main window).
      if (LOWORD(wParam) == WA_INACTIVE || carried_ == nullptr) break;
      HWND last = GetLastActivePopup(hwnd);
      if (last == hwnd || !IsWindowVisible(last)) last = static_cast<HWND>(carried_);
      if (IsWindowVisible(last) && IsWindowEnabled(last)) SetActiveWindow(last);
      return 0;
    }
    case WM_SIZE:
      // Minimized from the taskbar or by the main window's control, the windows it owns go
      // and come back with it. Windows does so itself; Wine leaves them on the screen.
      if (wParam == SIZE_MINIMIZED) {
        ShowOwnedPopups(hwnd, FALSE);
      } else if (wParam == SIZE_RESTORED) {
        ShowOwnedPopups(hwnd, TRUE);
      }
      break;
    case WM_CLOSE:
      // Closed from the taskbar: as the main window's own close control (to the tray).
      if (carried_ != nullptr) PostMessageW(static_cast<HWND>(carried_), WM_CLOSE, 0, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qv::win32
