#pragma once
// The focus on Windows: the shell tells a window of ours each time another top-level window is
// activated (RegisterShellHookWindow), and where the system raises them, the foreground events
// of a WinEvent hook say the same; both feed one handler. The window's process gives its
// executable (QueryFullProcessImageNameW), whose name Windows compares without regard to case.
// Nothing is polled: a system that sends neither leaves the source silent.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/focus_source.h"

namespace qv::win32 {

class ForegroundWatch;

class Win32FocusSource final : public FocusSource {
 public:
  // Must be made on the event loop's thread, which then dispatches the window's messages.
  // nullptr when the window cannot be made. One line to `log` names the source and says what
  // it hears; a source that hears nothing is still returned.
  [[nodiscard]] static std::unique_ptr<Win32FocusSource> Create(
      EventLoop& loop, const std::function<void(const std::string&)>& log);
  ~Win32FocusSource() override;
  Win32FocusSource(const Win32FocusSource&) = delete;
  Win32FocusSource& operator=(const Win32FocusSource&) = delete;

  [[nodiscard]] std::string_view Name() const override { return "windows-shell"; }
  void SetFocusHandler(std::function<void(const ForegroundProgram&)> handler) override {
    handler_ = std::move(handler);
  }
  [[nodiscard]] std::string ResolvePath(const std::string& path) const override;

  // The window the shell's notifications are sent to (an HWND).
  [[nodiscard]] void* ShellHookWindow() const { return window_; }
  // The message id the shell sends them with.
  [[nodiscard]] unsigned ShellHookMessage() const { return shellMessage_; }
  // The window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { window_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  // From the shell hook or the foreground events: `window` (an HWND, null for none) now has the
  // focus.
  void OnActivated(void* window);

 private:
  explicit Win32FocusSource(EventLoop& loop);
  void Listen();
  [[nodiscard]] std::string ListeningText() const;

  EventLoop& loop_;
  void* window_ = nullptr;  // HWND
  std::unique_ptr<ForegroundWatch> foregroundWatch_;
  unsigned shellMessage_ = 0;
  bool shellHooked_ = false;
  void* lastWindow_ = nullptr;  // HWND
  bool reported_ = false;
  std::function<void(const ForegroundProgram&)> handler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv::win32
