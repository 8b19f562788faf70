/*
 * Reports a modal state from two signs: this thread is tracking a menu, or the given main window
 * is disabled.
 */
#include "platform/win32/win32_modal_state.h"

#include <windows.h>

namespace qv::win32 {

bool ModalWindowOpen(void* mainWindow) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  constexpr DWORD kMenuModes = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE;
  if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & kMenuModes) != 0) return true;
  return mainWindow != nullptr && !IsWindowEnabled(static_cast<HWND>(mainWindow));
}

}  // namespace qv::win32
