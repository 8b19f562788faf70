#include "platform/win32/win32_tray_icon.h"

#include <windows.h>
// The port's LoadImage, not the Windows macro of that name.
#undef LoadImage

#include <shellapi.h>

#include <algorithm>

#include "platform/popup_menu.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kTrayClass[] = L"QvTrayIcon";
constexpr UINT kTrayCallback = WM_APP + 1;
constexpr UINT kIconId = 1;
// While the shell refuses the icon (Explorer still starting at logon), it is offered again.
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 1000;

NOTIFYICONDATAW IconData(HWND hwnd) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = hwnd;
  data.uID = kIconId;
  return data;
}

}  // namespace

Win32TrayIcon::Win32TrayIcon() {
  // Top-level: message-only windows miss the TaskbarCreated broadcast.
  (void)MakeHiddenWindow(kTrayClass, HiddenWindowKind::TopLevel, this);
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
}

Win32TrayIcon::~Win32TrayIcon() {
  HWND hwnd = static_cast<HWND>(hwnd_);
  if (added_) {
    NOTIFYICONDATAW data = IconData(hwnd);
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (hwnd != nullptr) DestroyWindow(hwnd);
  for (const auto& [handle, icon] : images_) DestroyIcon(static_cast<HICON>(icon));
}

bool Win32TrayIcon::HostAvailable() const {
  return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

std::optional<int> Win32TrayIcon::LoadImage(const std::string& icoPath) {
  // The notification area shows small icons at the DPI of the taskbar's monitor, which is the
  // system's: the file's image of that size, not the 96-DPI one enlarged.
  const UINT dpi = GetDpiForSystem();
  auto* icon = static_cast<HICON>(LoadImageW(
      nullptr, WideFromUtf8(icoPath).c_str(), IMAGE_ICON, GetSystemMetricsForDpi(SM_CXSMICON, dpi),
      GetSystemMetricsForDpi(SM_CYSMICON, dpi), LR_LOADFROMFILE));
  if (icon == nullptr) return std::nullopt;
  const int handle = nextImage_++;
  images_.emplace(handle, icon);
  return handle;
}

void Win32TrayIcon::ShowImage(int image) {
  const auto it = images_.find(image);
  if (it == images_.end()) return;
  icon_ = it->second;
  if (added_) Update(NIF_ICON);
}

void Win32TrayIcon::UseAsApplicationIcon(int image) {
  if (const auto it = images_.find(image); it != images_.end()) SetApplicationIcon(it->second);
}

void Win32TrayIcon::SetHint(const std::string& text) {
  hint_ = WideFromUtf8(text);
  if (added_) Update(NIF_TIP);
}

void Win32TrayIcon::ShowNotification(const std::string& title, const std::string& text) {
  // The balloon belongs to the icon: without one shown there is nothing to point at.
  if (!visible_) return;
  NOTIFYICONDATAW data = IconData(static_cast<HWND>(hwnd_));
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_WARNING;
  const std::wstring wideTitle = WideFromUtf8(title);
  const std::wstring wideText = WideFromUtf8(text);
  std::copy_n(wideTitle.begin(),
              std::min<std::size_t>(wideTitle.size(), std::size(data.szInfoTitle) - 1),
              data.szInfoTitle);
  std::copy_n(wideText.begin(), std::min<std::size_t>(wideText.size(), std::size(data.szInfo) - 1),
              data.szInfo);
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void Win32TrayIcon::SetMenu(PopupMenu* menu) {
  menu_ = menu;
}

void Win32TrayIcon::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) {
    TryAdd();
    return;
  }
  KillTimer(static_cast<HWND>(hwnd_), kRetryTimer);
  if (!added_) return;
  NOTIFYICONDATAW data = IconData(static_cast<HWND>(hwnd_));
  Shell_NotifyIconW(NIM_DELETE, &data);
  added_ = false;
}

void Win32TrayIcon::TryAdd() {
  added_ = Add();
  if (added_) {
    KillTimer(static_cast<HWND>(hwnd_), kRetryTimer);
  } else {
    SetTimer(static_cast<HWND>(hwnd_), kRetryTimer, kRetryMs, nullptr);
  }
}

bool Win32TrayIcon::Add() {
  NOTIFYICONDATAW data = IconData(static_cast<HWND>(hwnd_));
  data.uFlags = NIF_MESSAGE | NIF_TIP | (icon_ != nullptr ? NIF_ICON : 0u);
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = static_cast<HICON>(icon_);
  const std::size_t n = std::min<std::size_t>(hint_.size(), std::size(data.szTip) - 1);
  std::copy_n(hint_.begin(), n, data.szTip);
  return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void Win32TrayIcon::Update(unsigned what) {
  NOTIFYICONDATAW data = IconData(static_cast<HWND>(hwnd_));
  data.uFlags = what;
  data.hIcon = static_cast<HICON>(icon_);
  const std::size_t n = std::min<std::size_t>(hint_.size(), std::size(data.szTip) - 1);
  std::copy_n(hint_.begin(), n, data.szTip);
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void Win32TrayIcon::SetTriggerHandler(std::function<void()> handler) {
  trigger_ = std::move(handler);
}

void Win32TrayIcon::SetDoubleClickHandler(std::function<void()> handler) {
  doubleClick_ = std::move(handler);
}

void Win32TrayIcon::OpenMenu() {
  if (menu_ == nullptr) return;
  POINT at{};
  GetCursorPos(&at);
  // The menu takes the point in the coordinates the core uses for popups.
  const double scale = ScreenCoordinateScale();
  (void)menu_->Popup(ToCoordinate(at.x, scale), ToCoordinate(at.y, scale));
}

std::intptr_t Win32TrayIcon::OnMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  HWND hwnd = static_cast<HWND>(hwnd_);
  if (message == taskbarCreated_ && taskbarCreated_ != 0) {
    // The shell (re)started and forgot every icon, or is there at last.
    added_ = false;
    if (visible_) TryAdd();
    return 0;
  }
  if (message == WM_TIMER && wParam == kRetryTimer) {
    if (visible_ && !added_) TryAdd();
    return 0;
  }
  if (message != kTrayCallback || !mouseEnabled_) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // Copied before the call: a handler may replace itself.
  std::function<void()> handler;
  switch (LOWORD(lParam)) {
    case WM_LBUTTONUP:
      handler = trigger_;
      break;
    case WM_LBUTTONDBLCLK:
      handler = doubleClick_;
      break;
    case WM_RBUTTONUP:
      OpenMenu();
      return 0;
    default:
      return 0;
  }
  if (handler) handler();
  return 0;
}

}  // namespace qv::win32
