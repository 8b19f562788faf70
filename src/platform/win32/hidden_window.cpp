/*
 * Registers the window class and creates a hidden tool popup or a message-only window that hands
 * the caller's object to its procedure.
 */
#include "platform/win32/hidden_window.h"

namespace qv::win32 {

HWND MakeHiddenWindow(const wchar_t* className, WNDPROC procedure, HiddenWindowKind kind,
                      void* self) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = className;
  // An existing class is accepted, so later windows reuse the first registration.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return nullptr;
  }
  const bool topLevel = kind == HiddenWindowKind::TopLevel;
  // A top-level popup with WS_EX_TOOLWINDOW stays off the taskbar; a message-only window is
  // parented to HWND_MESSAGE.
  HWND window =
      CreateWindowExW(topLevel ? WS_EX_TOOLWINDOW : 0, className, L"", topLevel ? WS_POPUP : 0, 0,
                      0, 0, 0, topLevel ? nullptr : HWND_MESSAGE, nullptr, instance, self);
  if (window != nullptr && self != nullptr) {
    // Set only after creation, so messages sent during CreateWindowExW see `self` only as the
    // creation parameter.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  return window;
}

}  // namespace qv::win32
