#pragma once
// The application's skinned windows on Win32: borderless popup windows shaped by a window
// region, and image controls that paint the skin's own 24-bit buffer with no copy of it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/form_window.h"
#include "platform/win32/win32_accessibility.h"

namespace qv::win32 {

// A window message handed to a hook before the window's own handling; true when the hook
// took it, with `result` as the answer.
struct WindowMessage {
  unsigned message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};
using MessageHook = std::function<bool(const WindowMessage&, std::intptr_t& result)>;

// Notifications a form window hands back to the child control they are about
// (WM_CTLCOLOREDIT, WM_COMMAND): sent to the child as this offset plus the message number.
// A child that does not answer one returns 0 and the form's default handling follows.
inline constexpr unsigned kReflectedMessageBase = 0x8000u + 0x1000u;  // WM_APP + 0x1000

// The picture control's image of the application cursor: what WM_SETCURSOR shows.
void SetApplicationCursor(void* cursor /* HCURSOR */);
// The icon of every window made from now on, and of the existing ones.
void SetApplicationIcon(void* icon /* HICON */);

class Win32FormWindow final : public FormWindow {
 public:
  // `className` names the window class (the main window's is known to other programs);
  // `owner` keeps this window above it, as a dialog of it.
  Win32FormWindow(EventLoop& loop, const std::wstring& className,
                  const Win32FormWindow* owner = nullptr);
  ~Win32FormWindow() override;
  Win32FormWindow(const Win32FormWindow&) = delete;
  Win32FormWindow& operator=(const Win32FormWindow&) = delete;

  [[nodiscard]] PixelRect Bounds() const override;
  void SetBounds(const PixelRect& bounds) override;
  [[nodiscard]] PixelSize ScreenSize() const override;
  void SetShape(const WindowRegion* region) override;
  // The DPI of the window's monitor over 96. Bounds, the screen's size, shapes and image views
  // are in coordinates of 96 DPI; the window converts them to its monitor's pixels.
  [[nodiscard]] double Scale() const override;
  [[nodiscard]] bool IsForeground() const override;
  [[nodiscard]] bool StartSystemMove() override;
  [[nodiscard]] std::unique_ptr<ImageView> CreateImageView() override;

  void SetTitle(const std::string& title) override;
  void Show() override;
  void Hide() override;
  [[nodiscard]] bool Visible() const override;
  void Minimize() override;
  [[nodiscard]] bool BringToForeground() override;
  void SetEnabled(bool enabled) override;
  [[nodiscard]] int RunModal(int closedResult) override;
  void EndModal(int result) override;
  void SetCloseHandler(std::function<bool()> handler) override;
  void SetDialogKeyHandler(std::function<void(DialogKey)> handler) override;
  void SetNavigationKeyHandler(std::function<bool(NavigationKey)> handler) override {
    navigationKeyHandler_ = std::move(handler);
  }
  [[nodiscard]] AccessibilityBridge* Accessibility() override { return accessibility_.get(); }

  // The window that carries the program's taskbar button and owns this one (the main
  // window's): shown, hidden and minimized along with it.
  void SetTaskbarButton(void* button /* HWND */);
  // Messages of this window seen before its own handling (the single-instance messages).
  void SetMessageHook(MessageHook hook) { hook_ = std::move(hook); }
  // Called after the window has moved to a monitor of another DPI and taken the size Windows
  // suggested there: the pictures have to be composed again for the new Scale().
  void SetScaleHandler(std::function<void()> handler) { scaleHandler_ = std::move(handler); }
  [[nodiscard]] void* Handle() const { return hwnd_; }  // HWND
  // The control (an HWND of a child) that gets the keyboard each time the window is activated,
  // until the user moves it elsewhere.
  void SetFocusControl(void* control) { focusChild_ = control; }

  // False when Windows made no window; nothing shows then.
  [[nodiscard]] bool Valid() const { return hwnd_ != nullptr; }

  // The window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { hwnd_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  EventLoop& loop_;
  void* hwnd_ = nullptr;  // HWND
  std::function<bool()> closeHandler_;
  std::function<void(DialogKey)> dialogKeyHandler_;
  std::function<bool(NavigationKey)> navigationKeyHandler_;
  std::function<void()> scaleHandler_;
  std::unique_ptr<Win32Accessibility> accessibility_;
  MessageHook hook_;
  void* focusChild_ = nullptr;  // HWND: the control that had the keyboard when we were left
  unsigned dpi_ = 96;

  bool modal_ = false;
  int modalResult_ = 0;
  bool modalEnded_ = false;
  void* taskbarButton_ = nullptr;  // HWND
};

}  // namespace qv::win32
