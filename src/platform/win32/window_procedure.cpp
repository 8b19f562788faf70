/*
 * Registers a window class from the caller's procedure, cursor and background, under the running
 * module's instance handle.
 */
#include "platform/win32/window_procedure.h"

namespace qv::win32 {

bool RegisterWindowClass(const wchar_t* className, WNDPROC procedure, const WindowClassLook& look) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = look.cursor;
  windowClass.hbrBackground = look.background;
  windowClass.lpszClassName = className;
  // A class already registered by an earlier call counts as success, so many windows can share one
  // name's registration.
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace qv::win32
