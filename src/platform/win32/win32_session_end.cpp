/*
 * Keeps a hidden, never-shown top-level window whose procedure answers WM_QUERYENDSESSION with
 * TRUE. It runs the end handler at most once, on a WM_ENDSESSION that confirms the session is
 * ending. Create returns nullptr when the window cannot be made.
 */
#include "platform/win32/win32_session_end.h"

#include <windows.h>

#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"qv217r.SessionEnd";

}  // namespace

std::unique_ptr<Win32SessionEnd> Win32SessionEnd::Create() {
  std::unique_ptr<Win32SessionEnd> session(new Win32SessionEnd());
  if (MakeHiddenWindow(kWindowClass, HiddenWindowKind::TopLevel, session.get()) == nullptr) {
    return nullptr;
  }
  return session;
}

Win32SessionEnd::~Win32SessionEnd() {
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

std::intptr_t Win32SessionEnd::OnMessage(unsigned message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
  // TRUE agrees to the session ending, without delay.
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    // Asked once only: every top-level window of ours may be told.
    if (wParam != FALSE && !ended_ && handler_) {
      ended_ = true;
      // The handler is called through a copy, so it can replace the end handler while it runs.
      auto handler = handler_;
      handler();
    }
    return 0;
  }
  return DefWindowProcW(static_cast<HWND>(window_), message, wParam, lParam);
}

}  // namespace qv::win32
