#pragma once
// The end of the user's session (logoff, shutdown, restart): Windows asks every top-level
// window with WM_QUERYENDSESSION, then tells it with WM_ENDSESSION, and ends the process as
// soon as that message is answered. The question is answered at once (the program never holds
// a logoff up); the handler runs inside WM_ENDSESSION, so what it saves is saved before the
// process goes. A never-shown top-level window hears them: a message-only window would not.

#include <cstdint>
#include <functional>
#include <memory>

namespace qv::win32 {

class Win32SessionEnd final {
 public:
  // nullptr when the window cannot be made.
  [[nodiscard]] static std::unique_ptr<Win32SessionEnd> Create();
  ~Win32SessionEnd();
  Win32SessionEnd(const Win32SessionEnd&) = delete;
  Win32SessionEnd& operator=(const Win32SessionEnd&) = delete;

  // Runs once, when the session really ends (not when a logoff was cancelled).
  void SetEndHandler(std::function<void()> handler) { handler_ = std::move(handler); }

  [[nodiscard]] void* Window() const { return window_; }  // HWND

  // The window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { window_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  Win32SessionEnd() = default;

  void* window_ = nullptr;  // HWND
  std::function<void()> handler_;
  bool ended_ = false;
};

}  // namespace qv::win32
