#pragma once
// The program's button on the taskbar, as Windows programs of this kind have it: a window of
// its own carries it, titled with the application's title, never drawn (no size, an empty
// region), and it owns the main window. The main window keeps the caption a second copy finds
// it by, and an owned window gets no button of its own. The button comes and goes with the
// main window (Win32FormWindow shows, hides and minimizes its owner along); activated from the
// taskbar, it hands the activation on to the window last active under it.

#include <cstdint>
#include <memory>
#include <string>

namespace qv::win32 {

class Win32FormWindow;

class Win32TaskbarButton final {
 public:
  // nullptr when the window cannot be made.
  [[nodiscard]] static std::unique_ptr<Win32TaskbarButton> Create(const std::wstring& title);
  ~Win32TaskbarButton();
  Win32TaskbarButton(const Win32TaskbarButton&) = delete;
  Win32TaskbarButton& operator=(const Win32TaskbarButton&) = delete;

  // The main window, from now on without a button of its own.
  void Carry(Win32FormWindow& window);

  [[nodiscard]] void* Window() const { return window_; }  // HWND

  // The window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { window_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  Win32TaskbarButton() = default;

  void* window_ = nullptr;   // HWND
  void* carried_ = nullptr;  // HWND of the main window
};

}  // namespace qv::win32
