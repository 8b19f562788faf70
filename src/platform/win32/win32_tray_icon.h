#pragma once
// TrayIcon on Shell_NotifyIconW. A hidden window of its own takes the icon's mouse messages and
// the shell's TaskbarCreated broadcast, after which a visible icon is added again (Explorer
// restarted).

#include <functional>
#include <map>
#include <string>

#include "platform/tray_icon.h"

namespace qv::win32 {

class Win32TrayIcon final : public TrayIcon {
 public:
  Win32TrayIcon();
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  [[nodiscard]] bool HostAvailable() const override;
  [[nodiscard]] std::optional<int> LoadImage(const std::string& icoPath) override;
  void ShowImage(int image) override;
  void UseAsApplicationIcon(int image) override;
  void SetHint(const std::string& text) override;
  void ShowNotification(const std::string& title, const std::string& text) override;
  void SetMenu(PopupMenu* menu) override;
  void SetVisible(bool visible) override;
  [[nodiscard]] bool Visible() const override { return visible_; }
  void SetMouseEnabled(bool enabled) override { mouseEnabled_ = enabled; }
  void SetTriggerHandler(std::function<void()> handler) override;
  void SetDoubleClickHandler(std::function<void()> handler) override;

  // The hidden window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { hwnd_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  void Update(unsigned what);  // NIF_ICON, NIF_TIP ...
  [[nodiscard]] bool Add();
  // Adds the icon, or keeps offering it until the shell takes it.
  void TryAdd();
  void OpenMenu();

  void* hwnd_ = nullptr;  // HWND
  unsigned taskbarCreated_ = 0;
  std::map<int, void*> images_;  // HICON
  int nextImage_ = 1;
  void* icon_ = nullptr;  // HICON shown
  std::wstring hint_;
  PopupMenu* menu_ = nullptr;
  bool visible_ = false;  // wanted in the tray
  bool added_ = false;    // taken by the shell
  bool mouseEnabled_ = true;
  std::function<void()> trigger_;
  std::function<void()> doubleClick_;
};

}  // namespace qv::win32
