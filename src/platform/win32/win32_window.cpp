#include "platform/win32/win32_window.h"

#include <windows.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kImageViewClass[] = L"QvImageView";

HCURSOR g_cursor = nullptr;
HICON g_icon = nullptr;

// An image control: a child window painting the caller's picture straight from its rows.
class Win32ImageView final : public ImageView {
 public:
  explicit Win32ImageView(const Win32FormWindow& owner) : owner_(owner) {
    (void)MakeWindow(kImageViewClass, {.cursor = LoadCursorW(nullptr, IDC_ARROW)},
                     {.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                      .parent = static_cast<HWND>(owner.Handle())},
                     this);
  }
  ~Win32ImageView() override {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  Win32ImageView(const Win32ImageView&) = delete;
  Win32ImageView& operator=(const Win32ImageView&) = delete;

  void SetPicture(const PictureView& picture) override {
    picture_ = picture;
    // One to one where the picture was composed for the window's DPI; a picture of another
    // scale (the window moved on before it was composed again) is stretched meanwhile.
    const double ratio = Scale() / (picture.scale > 0 ? picture.scale : 1.0);
    width_ = static_cast<int>(std::lround(picture.width * ratio));
    height_ = static_cast<int>(std::lround(picture.height * ratio));
    SetWindowPos(hwnd_, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void Changed(const PixelRect& area) override {
    // Rounded outwards: a changed coordinate touches every pixel it covers.
    const double scale = Scale();
    const RECT rect{static_cast<LONG>(std::floor(area.left * scale)),
                    static_cast<LONG>(std::floor(area.top * scale)),
                    static_cast<LONG>(std::ceil(area.right * scale)),
                    static_cast<LONG>(std::ceil(area.bottom * scale))};
    InvalidateRect(hwnd_, &rect, FALSE);
  }
  void Move(PixelPoint topLeft) override {
    const double scale = Scale();
    SetWindowPos(hwnd_, nullptr, ToPixels(topLeft.x, scale), ToPixels(topLeft.y, scale), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  [[nodiscard]] PixelPoint Position() const override {
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&rect), 2);
    const double scale = Scale();
    return {.x = ToCoordinate(rect.left, scale), .y = ToCoordinate(rect.top, scale)};
  }
  void BringToFront() override {
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  void SetMouseHandler(std::function<void(ImageMouseEvent, int, int, bool)> handler) override {
    handler_ = std::move(handler);
  }
  [[nodiscard]] bool UnderCursor() const override {
    POINT at{};
    return GetCursorPos(&at) && WindowFromPoint(at) == hwnd_;
  }

  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
      case WM_SETCURSOR:
        if (g_cursor == nullptr) break;
        SetCursor(g_cursor);
        return TRUE;
      case WM_PAINT:
        Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_LBUTTONDOWN:
        SetCapture(hwnd_);
        Report(ImageMouseEvent::Down, wParam, lParam);
        return 0;
      case WM_MOUSEMOVE:
        Report(ImageMouseEvent::Move, wParam, lParam);
        return 0;
      case WM_LBUTTONUP:
        if (GetCapture() == hwnd_) ReleaseCapture();
        Report(ImageMouseEvent::Up, wParam, lParam);
        return 0;
      case WM_KEYDOWN:
        // The picture takes no keys: its window answers them.
        return SendMessageW(GetParent(hwnd_), message, wParam, lParam);
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
  void SetWindowHandle(void* hwnd) { hwnd_ = static_cast<HWND>(hwnd); }

 private:
  void Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd_, &paint);
    if (picture_.bits != nullptr && picture_.width > 0 && picture_.height > 0 &&
        (width_ != picture_.width || height_ != picture_.height)) {
      PaintStretched(dc);
    } else if (picture_.bits != nullptr && picture_.width > 0 && picture_.height > 0) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = picture_.width;
      info.bmiHeader.biHeight = -picture_.height;  // rows top-down, as the skin keeps them
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(picture_.width),
                        static_cast<DWORD>(picture_.height), 0, 0, 0,
                        static_cast<UINT>(picture_.height), picture_.bits, &info, DIB_RGB_COLORS);
    }
    EndPaint(hwnd_, &paint);
  }
  void PaintStretched(HDC dc) const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture_.width;
    info.bmiHeader.biHeight = -picture_.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, 0, 0, width_, height_, 0, 0, picture_.width, picture_.height, picture_.bits,
                  &info, DIB_RGB_COLORS, SRCCOPY);
  }
  // Screen pixels per coordinate: those of the window the picture is on.
  [[nodiscard]] double Scale() const { return owner_.Scale(); }
  // The button state is the message's own (MK_LBUTTON in wParam), not the live one: a press
  // and its release may wait in the queue together.
  void Report(ImageMouseEvent kind, WPARAM wParam, LPARAM lParam) {
    if (!handler_) return;
    auto current = handler_;  // the handler may replace itself
    // The coordinate that holds the pixel, not the nearest one: hit-testing is by containment.
    const double scale = Scale();
    const int x = static_cast<int>(std::floor(static_cast<short>(LOWORD(lParam)) / scale));
    const int y = static_cast<int>(std::floor(static_cast<short>(HIWORD(lParam)) / scale));
    current(kind, x, y, (wParam & MK_LBUTTON) != 0);
  }

  const Win32FormWindow& owner_;
  HWND hwnd_ = nullptr;
  PictureView picture_;
  int width_ = 0;  // the view's size in screen pixels
  int height_ = 0;

  std::function<void(ImageMouseEvent, int, int, bool)> handler_;
};

BOOL CALLBACK SetIconOn(HWND hwnd, LPARAM icon) {
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, icon);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, icon);
  return TRUE;
}

struct ModalDisable {
  HWND keep = nullptr;
  std::vector<HWND> disabled;
};

BOOL CALLBACK DisableOther(HWND hwnd, LPARAM data) {
  auto* state = reinterpret_cast<ModalDisable*>(data);
  if (hwnd != state->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    EnableWindow(hwnd, FALSE);
    state->disabled.push_back(hwnd);
  }
  return TRUE;
}

std::optional<NavigationKey> NavigationKeyOf(WPARAM key) {
  switch (key) {
    case VK_TAB:
      return GetKeyState(VK_SHIFT) < 0 ? NavigationKey::Previous : NavigationKey::Next;
    case VK_LEFT:
      return NavigationKey::Left;
    case VK_RIGHT:
      return NavigationKey::Right;
    case VK_UP:
      return NavigationKey::Up;
    case VK_DOWN:
      return NavigationKey::Down;
    case VK_SPACE:
      return NavigationKey::Press;
    case VK_RETURN:
      return NavigationKey::Confirm;
    case VK_ESCAPE:
      return NavigationKey::Cancel;
    default:
      return std::nullopt;
  }
}

}  // namespace

void SetApplicationCursor(void* cursor) {
  g_cursor = static_cast<HCURSOR>(cursor);
}

void SetApplicationIcon(void* icon) {
  g_icon = static_cast<HICON>(icon);
  EnumThreadWindows(GetCurrentThreadId(), SetIconOn, reinterpret_cast<LPARAM>(g_icon));
}

Win32FormWindow::Win32FormWindow(EventLoop& loop, const std::wstring& className,
                                 const Win32FormWindow* owner)
    : loop_(loop) {
  HWND ownerHwnd = owner != nullptr ? static_cast<HWND>(owner->hwnd_) : nullptr;
  (void)MakeWindow(className.c_str(),
                   {.cursor = LoadCursorW(nullptr, IDC_ARROW),
                    .background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))},
                   {.style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX,
                    .parent = ownerHwnd,
                    .rect = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}},
                   this);
  if (hwnd_ != nullptr && g_icon != nullptr) {
    SetIconOn(static_cast<HWND>(hwnd_), reinterpret_cast<LPARAM>(g_icon));
  }
  if (hwnd_ != nullptr) accessibility_ = std::make_unique<Win32Accessibility>(hwnd_);
  dpi_ = WindowDpi(static_cast<HWND>(hwnd_));
}

Win32FormWindow::~Win32FormWindow() {
  if (accessibility_) accessibility_->Disconnect();
  // No hook or handler runs for the messages of the window's end.
  hook_ = {};
  closeHandler_ = {};
  dialogKeyHandler_ = {};
  navigationKeyHandler_ = {};
  scaleHandler_ = {};
  if (hwnd_ != nullptr) DestroyWindow(static_cast<HWND>(hwnd_));
}

std::intptr_t Win32FormWindow::OnMessage(unsigned message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
  HWND hwnd = static_cast<HWND>(hwnd_);
  if (hook_) {
    std::intptr_t result = 0;
    if (hook_(WindowMessage{message, wParam, lParam}, result)) return result;
  }
  if (std::intptr_t result = 0;
      accessibility_ && accessibility_->HandleMessage(message, wParam, lParam, result)) {
    return result;
  }
  switch (message) {
    case WM_CLOSE:
      if (!closeHandler_ || closeHandler_()) Hide();
      return 0;
    case WM_ACTIVATE:
      // As a dialog does: the control that had the keyboard when the window was left gets it
      // back when the window is activated again, so a key field keeps taking keys.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) focusChild_ = focus;
        return 0;
      }
      if (focusChild_ != nullptr && IsChild(hwnd, static_cast<HWND>(focusChild_)) &&
          IsWindowVisible(static_cast<HWND>(focusChild_))) {
        SetFocus(static_cast<HWND>(focusChild_));
        return 0;
      }
      break;
    case WM_KEYDOWN:
      // The skin's keyboard navigation first, as on the other platforms.
      if (const std::optional<NavigationKey> nav = NavigationKeyOf(wParam);
          nav && navigationKeyHandler_) {
        const auto handler = navigationKeyHandler_;  // it may replace itself
        if (handler(*nav)) return 0;
      }
      // Return and Escape that no control took: the dialog's OK and Cancel.
      if (dialogKeyHandler_ && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        const auto handler = dialogKeyHandler_;  // it may replace itself
        handler(wParam == VK_RETURN ? DialogKey::Confirm : DialogKey::Cancel);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_DPICHANGED: {
      // Windows' rectangle keeps the window's place on the new monitor and its size in inches.
      dpi_ = LOWORD(wParam) != 0 ? LOWORD(wParam) : kBaseDpi;
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      if (scaleHandler_) {
        const auto handler = scaleHandler_;  // it may replace itself
        handler();
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_COMMAND:
      if (lParam != 0) {
        const LRESULT answer = SendMessageW(reinterpret_cast<HWND>(lParam),
                                            kReflectedMessageBase + message, wParam, lParam);
        if (answer != 0) return answer;
      }
      break;
    case WM_SETCURSOR:
      if (!IsWindowEnabled(hwnd)) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

double Win32FormWindow::Scale() const {
  return DpiScale(dpi_);
}

PixelRect Win32FormWindow::Bounds() const {
  RECT rect{};
  GetWindowRect(static_cast<HWND>(hwnd_), &rect);
  return ToCoordinates(rect, Scale());
}

void Win32FormWindow::SetBounds(const PixelRect& bounds) {
  const double scale = Scale();
  SetWindowPos(static_cast<HWND>(hwnd_), nullptr, ToPixels(bounds.left, scale),
               ToPixels(bounds.top, scale), ToPixels(bounds.Width(), scale),
               ToPixels(bounds.Height(), scale), SWP_NOZORDER | SWP_NOACTIVATE);
}

PixelSize Win32FormWindow::ScreenSize() const {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromWindow(static_cast<HWND>(hwnd_), MONITOR_DEFAULTTOPRIMARY);
  const double scale = Scale();
  if (!GetMonitorInfoW(monitor, &info)) {
    return {.width = ToCoordinate(GetSystemMetrics(SM_CXSCREEN), scale),
            .height = ToCoordinate(GetSystemMetrics(SM_CYSCREEN), scale)};
  }
  return {.width = ToCoordinate(info.rcMonitor.right - info.rcMonitor.left, scale),
          .height = ToCoordinate(info.rcMonitor.bottom - info.rcMonitor.top, scale)};
}

void Win32FormWindow::SetShape(const WindowRegion* region) {
  HWND hwnd = static_cast<HWND>(hwnd_);
  if (region == nullptr) {
    SetWindowRgn(hwnd, nullptr, TRUE);
    return;
  }
  // The region is in the window's pixels: a shape of another scale is brought to them, rounded
  // outwards so that no edge pixel of the picture is cut.
  const double ratio = Scale() / (region->scale > 0 ? region->scale : 1.0);
  const auto toPixels = [ratio](const PixelRect& r) -> RECT {
    if (ratio == 1.0) return {r.left, r.top, r.right, r.bottom};
    return {static_cast<LONG>(std::floor(r.left * ratio)),
            static_cast<LONG>(std::floor(r.top * ratio)),
            static_cast<LONG>(std::ceil(r.right * ratio)),
            static_cast<LONG>(std::ceil(r.bottom * ratio))};
  };
  // One region from all rectangles at once: a union per rectangle is slow for a detailed mask.
  std::vector<std::byte> data(sizeof(RGNDATAHEADER) + region->rects.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(region->rects.size());
  header->nRgnSize = static_cast<DWORD>(region->rects.size() * sizeof(RECT));
  header->rcBound = toPixels(region->bounds);
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t i = 0; i < region->rects.size(); ++i) rects[i] = toPixels(region->rects[i]);

  UniqueGdiObject rgn(ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                      reinterpret_cast<const RGNDATA*>(data.data())));
  if (!rgn.Valid()) return;
  // The window owns the region from here on.
  if (SetWindowRgn(hwnd, rgn.As<HRGN>(), TRUE) != 0) (void)rgn.Release();
}

bool Win32FormWindow::IsForeground() const {
  return GetForegroundWindow() == static_cast<HWND>(hwnd_);
}

bool Win32FormWindow::StartSystemMove() {
  // The window manager's own move loop, as a drag on a caption starts it; returns when the
  // button is up.
  ReleaseCapture();
  SendMessageW(static_cast<HWND>(hwnd_), WM_NCLBUTTONDOWN, HTCAPTION, 0);
  return true;
}

std::unique_ptr<ImageView> Win32FormWindow::CreateImageView() {
  auto view = std::make_unique<Win32ImageView>(*this);
  // In front of the existing ones.
  view->BringToFront();
  return view;
}

void Win32FormWindow::SetTitle(const std::string& title) {
  SetWindowTextW(static_cast<HWND>(hwnd_), WideFromUtf8(title).c_str());
}

void Win32FormWindow::SetTaskbarButton(void* button) {
  taskbarButton_ = button;
  SetWindowLongPtrW(static_cast<HWND>(hwnd_), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(button));
}

void Win32FormWindow::Show() {
  HWND hwnd = static_cast<HWND>(hwnd_);
  // The button first, so the window comes up over it and active.
  if (HWND button = static_cast<HWND>(taskbarButton_); button != nullptr) {
    if (IsIconic(button)) {
      ShowWindow(button, SW_RESTORE);
    } else if (!IsWindowVisible(button)) {
      ShowWindow(button, SW_SHOWNA);
    }
  }
  ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
}

void Win32FormWindow::Hide() {
  ShowWindow(static_cast<HWND>(hwnd_), SW_HIDE);
  if (taskbarButton_ != nullptr) ShowWindow(static_cast<HWND>(taskbarButton_), SW_HIDE);
}

bool Win32FormWindow::Visible() const {
  return IsWindowVisible(static_cast<HWND>(hwnd_)) != FALSE;
}

void Win32FormWindow::Minimize() {
  // An owned window minimizes to a stray title bar: the button's window goes down instead,
  // and Windows hides the windows it owns.
  HWND target = static_cast<HWND>(taskbarButton_ != nullptr ? taskbarButton_ : hwnd_);
  ShowWindow(target, SW_MINIMIZE);
}

bool Win32FormWindow::BringToForeground() {
  HWND hwnd = static_cast<HWND>(hwnd_);
  Show();
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd);
  return GetForegroundWindow() == hwnd;
}

void Win32FormWindow::SetEnabled(bool enabled) {
  HWND hwnd = static_cast<HWND>(hwnd_);
  EnableWindow(hwnd, enabled ? TRUE : FALSE);
  // Disabling took the keyboard focus away; the active window gets it back, or the keys of a
  // keyboard user go nowhere until the window is activated again.
  if (enabled && GetActiveWindow() == hwnd && GetFocus() == nullptr) SetFocus(hwnd);
}

int Win32FormWindow::RunModal(int closedResult) {
  ModalDisable others;
  others.keep = static_cast<HWND>(hwnd_);
  EnumThreadWindows(GetCurrentThreadId(), DisableOther, reinterpret_cast<LPARAM>(&others));
  modal_ = true;
  modalEnded_ = false;
  modalResult_ = closedResult;
  (void)BringToForeground();
  const bool ended = loop_.WaitUntil([this] { return modalEnded_ || !Visible(); });
  modal_ = false;
  for (HWND hwnd : others.disabled) EnableWindow(hwnd, TRUE);
  Hide();
  return ended && modalEnded_ ? modalResult_ : closedResult;
}

void Win32FormWindow::EndModal(int result) {
  if (!modal_) return;
  modalResult_ = result;
  modalEnded_ = true;
}

void Win32FormWindow::SetDialogKeyHandler(std::function<void(DialogKey)> handler) {
  dialogKeyHandler_ = std::move(handler);
}

void Win32FormWindow::SetCloseHandler(std::function<bool()> handler) {
  closeHandler_ = std::move(handler);
}

}  // namespace qv::win32
