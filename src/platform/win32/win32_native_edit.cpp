/*
 * Wraps a Win32 EDIT child of a Win32FormWindow and subclasses it, so EditProc finds the object
 * through GWLP_USERDATA and OnMessage sees each message before the edit's own procedure. OnMessage
 * hands Tab, Enter and Escape to the form, drops typed or pasted characters that the character
 * filter refuses, colours the control from reflected WM_CTLCOLOR messages, and calls the change
 * handler on a reflected EN_CHANGE. Geometry and font height are converted through the owner's
 * scale. Changing the alignment rebuilds the window and carries its text, limit, font, z-order and
 * focus over to the new one.
 */
#include "platform/win32/win32_native_edit.h"

#include <windows.h>

#include <cmath>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_window.h"

namespace qv::win32 {
namespace {

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* edit = reinterpret_cast<Win32NativeEdit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // With no object attached, the message gets default handling.
  if (edit == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return edit->OnMessage(message, wParam, lParam);
}

// Characters below the space are editing commands (backspace, Ctrl+C, Ctrl+V ...), not text.
bool IsCommandCharacter(wchar_t ch) {
  return ch < 0x20;
}

bool Held(int key) {
  // The high bit of GetKeyState marks a key as down, which makes the SHORT negative.
  return GetKeyState(key) < 0;
}

// The characters of the keys the window takes: the edit would only beep at them.
bool IsDialogKeyCharacter(WPARAM ch) {
  return ch == L'\r' || ch == L'\t' || ch == 0x1B;
}

}  // namespace

Win32NativeEdit::Win32NativeEdit(Win32FormWindow& owner) : owner_(owner) {
  // The edit is made without WS_VISIBLE and with an empty rect; SetGeometry and SetVisible place
  // it and show it later.
  Create(WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, {});
}

Win32NativeEdit::~Win32NativeEdit() {
  Destroy();
}

void Win32NativeEdit::Create(unsigned long style, const PixelRect& rect) {
  HWND hwnd = CreateWindowExW(0, L"EDIT", L"", style, rect.left, rect.top, rect.Width(),
                              rect.Height(), static_cast<HWND>(owner_.Handle()), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  // hwnd_ is stored even when it is null, so later calls act on no window.
  hwnd_ = hwnd;
  if (hwnd == nullptr) return;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The edit's own procedure is kept so that OnMessage can chain to it and Destroy can put it
  // back.
  baseProc_ = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc));
}

void Win32NativeEdit::Destroy() {
  if (hwnd_ == nullptr) return;
  HWND hwnd = static_cast<HWND>(hwnd_);
  // Unhooking before DestroyWindow keeps the destruction messages away from the object.
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, baseProc_);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
  DestroyWindow(hwnd);
}

double Win32NativeEdit::Scale() const {
  return owner_.Scale();
}

std::intptr_t Win32NativeEdit::OnMessage(unsigned message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
  HWND hwnd = static_cast<HWND>(hwnd_);
  const auto base = reinterpret_cast<WNDPROC>(baseProc_);
  switch (message) {
    case WM_NCDESTROY: {
      // The form went first and took its children along: the edit's class gets the last
      // message, and the object lets go of the window.
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, baseProc_);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return CallWindowProcW(base, hwnd, message, wParam, lParam);
    }
    case WM_KEYDOWN:
      // Tab, Enter and Escape taken by HandDialogKey never reach the edit.
      if (HandDialogKey(static_cast<unsigned>(wParam))) return 0;
      break;
    case WM_CHAR:
      if (IsDialogKeyCharacter(wParam)) return 0;
      // Command characters always pass, so Backspace and the Ctrl shortcuts keep working; any
      // other character the filter refuses is dropped.
      if (accepts_ && !IsCommandCharacter(static_cast<wchar_t>(wParam)) &&
          !accepts_(static_cast<char32_t>(wParam))) {
        return 0;
      }
      break;
    case WM_PASTE:
      // With a filter set, the edit's own paste is replaced, since it would bypass the filter.
      if (accepts_) {
        PasteFiltered();
        return 0;
      }
      break;
    // The form reflects these with kReflectedMessageBase added. Colours and a brush are returned
    // only after SetColors has made the brush.
    case kReflectedMessageBase + WM_CTLCOLOREDIT:
    case kReflectedMessageBase + WM_CTLCOLORSTATIC: {
      if (!coloured_) return 0;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, textColour_);
      SetBkColor(dc, backColour_);
      return reinterpret_cast<std::intptr_t>(backBrush_.As<HBRUSH>());
    }
    case kReflectedMessageBase + WM_COMMAND:
      // The handler is copied because it may replace changed_ while it runs.
      if (HIWORD(wParam) == EN_CHANGE && changed_) {
        auto handler = changed_;
        handler();
      }
      return 0;
    default:
      break;
  }
  return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

bool Win32NativeEdit::HandDialogKey(unsigned key) {
  HWND hwnd = static_cast<HWND>(hwnd_);
  HWND form = GetParent(hwnd);
  // With Ctrl or Alt held, the key stays with the edit.
  if (Held(VK_CONTROL) || Held(VK_MENU)) return false;
  if (key == VK_TAB) {
    // Shift+Tab moves backward, and the next field gets all its text selected. When no other tab
    // stop exists, the focus stays here, and the Tab is still consumed.
    HWND next = GetNextDlgTabItem(form, hwnd, Held(VK_SHIFT) ? TRUE : FALSE);
    if (next != nullptr && next != hwnd) {
      SetFocus(next);
      SendMessageW(next, EM_SETSEL, 0, -1);
    }
    return true;
  }
  // Shift+Enter and Shift+Escape stay with the edit; plain ones go to the form as a WM_KEYDOWN of
  // its own.
  if ((key != VK_RETURN && key != VK_ESCAPE) || Held(VK_SHIFT)) return false;
  SendMessageW(form, WM_KEYDOWN, key, 0);
  return true;
}

std::wstring Win32NativeEdit::Filtered(const std::wstring& text) const {
  std::wstring kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    std::size_t units = 1;
    // A high surrogate is joined with the unit after it, for example D83D DE00: 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. Both units are then kept or dropped together.
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size()) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      units = 2;
    }
    // Control characters are always dropped, so the line breaks and tabs of pasted text disappear.
    if (ch >= 0x20 && accepts_(ch)) kept.append(text, i, units);
    // Together with the loop's ++i, this skips the low surrogate that was just consumed.
    i += units - 1;
  }
  return kept;
}

void Win32NativeEdit::PasteFiltered() {
  HWND hwnd = static_cast<HWND>(hwnd_);
  // If the clipboard cannot be opened, the paste does nothing.
  if (!OpenClipboard(hwnd)) return;
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
      // The text is copied before unlocking, because the memory stays the clipboard's.
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  const std::wstring kept = Filtered(text);
  // EM_REPLACESEL keeps to the length limit, as typing does.
  SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
}

void Win32NativeEdit::SetGeometry(const PixelRect& rect) {
  const double scale = Scale();
  // The rect is in coordinates and is turned into pixels at the owner's scale; Geometry does the
  // reverse.
  SetWindowPos(static_cast<HWND>(hwnd_), nullptr, ToPixels(rect.left, scale),
               ToPixels(rect.top, scale), ToPixels(rect.Width(), scale),
               ToPixels(rect.Height(), scale), SWP_NOZORDER | SWP_NOACTIVATE);
}

PixelRect Win32NativeEdit::Geometry() const {
  HWND hwnd = static_cast<HWND>(hwnd_);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  // The screen rect is mapped into the parent's client pixels before it is converted.
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return ToCoordinates(rect, Scale());
}

void Win32NativeEdit::SetText(const std::string& text) {
  SetWindowTextW(static_cast<HWND>(hwnd_), WideFromUtf8(text).c_str());
}

std::string Win32NativeEdit::Text() const {
  HWND hwnd = static_cast<HWND>(hwnd_);
  // One extra unit leaves room for the terminator GetWindowTextW writes; the string is then cut to
  // the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Utf8FromWide(text);
}

void Win32NativeEdit::SetMaxLength(int units) {
  SendMessageW(static_cast<HWND>(hwnd_), EM_SETLIMITTEXT, static_cast<WPARAM>(units), 0);
}

void Win32NativeEdit::SetReadOnly(bool readOnly) {
  SendMessageW(static_cast<HWND>(hwnd_), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void Win32NativeEdit::SetCentered(bool centered) {
  HWND old = static_cast<HWND>(hwnd_);
  if (old == nullptr) return;
  const auto style = static_cast<unsigned long>(GetWindowLongPtrW(old, GWL_STYLE));
  if (((style & ES_CENTER) != 0) == centered) return;
  // An edit reads its alignment only when it is made: a new one takes the old one's place,
  // with its text, limit, font and place.
  const std::string text = Text();
  // The limit and the focus are read before Destroy removes the window.
  const auto limit = static_cast<WPARAM>(SendMessageW(old, EM_GETLIMITTEXT, 0, 0));
  const bool focused = GetFocus() == old;
  RECT place{};
  GetWindowRect(old, &place);
  MapWindowPoints(HWND_DESKTOP, GetParent(old), reinterpret_cast<POINT*>(&place), 2);
  // The rect is already in parent client pixels, so Create takes it without scaling.
  const PixelRect rect{place.left, place.top, place.right, place.bottom};
  // The new edit goes back behind the window that was above the old one, or to the top if there
  // was none.
  HWND above = GetWindow(old, GW_HWNDPREV);
  Destroy();
  Create((style & ~static_cast<unsigned long>(ES_CENTER | ES_RIGHT)) | (centered ? ES_CENTER : 0),
         rect);
  HWND hwnd = static_cast<HWND>(hwnd_);
  if (hwnd == nullptr) return;
  SetWindowPos(hwnd, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // font_ keeps the font alive, so the new edit can be given the same one.
  if (font_.Valid()) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.As<HFONT>()), 0);
  SendMessageW(hwnd, EM_SETLIMITTEXT, limit, 0);
  SetText(text);
  if (focused) SetFocus(hwnd);
}

void Win32NativeEdit::SetFont(const std::string& face, int sizePt) {
  // Points at the DPI of the window's monitor, as the skin's text is drawn there.
  const auto dpi = static_cast<unsigned>(std::lround(kBaseDpi * Scale()));
  UniqueGdiObject font(CreateFontW(-FontPixelHeight(sizePt, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                   FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                   DrawnFace(WideFromUtf8(face)).c_str()));
  if (!font.Valid()) return;
  SendMessageW(static_cast<HWND>(hwnd_), WM_SETFONT, reinterpret_cast<WPARAM>(font.As<HFONT>()),
               TRUE);
  // The font is stored only after the edit has switched to it, so the previous font is deleted
  // only once it is no longer in use.
  font_ = std::move(font);
}

int Win32NativeEdit::FontHeight() const {
  HWND hwnd = static_cast<HWND>(hwnd_);
  HDC dc = GetDC(hwnd);
  // The edit's font is selected only to measure it and then put back; without font_, the DC's
  // default font is measured.
  HGDIOBJ old = font_.Valid() ? SelectObject(dc, font_.As<HFONT>()) : nullptr;
  TEXTMETRICW metric{};
  GetTextMetricsW(dc, &metric);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // tmHeight is in pixels and is turned back into coordinates.
  return ToCoordinate(metric.tmHeight, Scale());
}

void Win32NativeEdit::SetColors(std::uint32_t text, std::uint32_t back) {
  // Only the low 24 bits are kept, as a COLORREF.
  textColour_ = text & 0xFFFFFFu;
  backColour_ = back & 0xFFFFFFu;
  backBrush_.Reset(CreateSolidBrush(backColour_));
  // If the brush cannot be made, the reflected colour messages stay uncoloured.
  coloured_ = backBrush_.Valid();
  InvalidateRect(static_cast<HWND>(hwnd_), nullptr, TRUE);
}

void Win32NativeEdit::SetVisible(bool visible) {
  // SW_SHOWNA shows the edit without activating it.
  ShowWindow(static_cast<HWND>(hwnd_), visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32NativeEdit::Visible() const {
  // Its own state, as SetVisible left it: a field of a dialog not shown yet is visible in it.
  return (GetWindowLongPtrW(static_cast<HWND>(hwnd_), GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32NativeEdit::BringToFront() {
  SetWindowPos(static_cast<HWND>(hwnd_), HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32NativeEdit::Focus(bool selectAll) {
  HWND hwnd = static_cast<HWND>(hwnd_);
  // Asked before the window shows, the focus is given when the window is activated.
  owner_.SetFocusControl(hwnd);
  // While the owner is hidden, only SetFocusControl records the choice.
  if (owner_.Visible()) SetFocus(hwnd);
  if (selectAll) SendMessageW(hwnd, EM_SETSEL, 0, -1);
}

bool Win32NativeEdit::HasFocus() const {
  return GetFocus() == static_cast<HWND>(hwnd_);
}

void Win32NativeEdit::SetChangeHandler(std::function<void()> handler) {
  changed_ = std::move(handler);
}

void Win32NativeEdit::SetCharacterFilter(std::function<bool(char32_t)> accepts) {
  accepts_ = std::move(accepts);
}

}  // namespace qv::win32
