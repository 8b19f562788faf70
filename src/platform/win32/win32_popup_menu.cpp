/*
 * Keeps the popup menu as a map of items keyed by increasing ids, each naming its parent, and
 * turns it into real HMENUs only when Popup opens it. Build walks the map recursively from
 * kMenuRoot and skips hidden items. Popup records the DPI the menu will use and shows the menu
 * modally on a hidden top-level owner window. It then calls the chosen handler and returns the
 * chosen id. Owner-drawn entries carry their id as item data. OnMessage receives the owner's
 * messages and uses that id to size the entry through its measure handler and to draw it with the
 * system menu colours and font.
 */
#include "platform/win32/win32_popup_menu.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kOwnerClass[] = L"QvMenuOwner";
// The space to the left of the text, in 96-DPI coordinates; ToPixels scales it for the menu's DPI,
// both when measuring and when drawing.
constexpr int kTextMargin = 8;

// The menu's font for the DPI the menu shows at.
UniqueGdiObject MenuFont(bool bold, unsigned dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // When the per-DPI query fails, the metrics fall back to those of the system DPI.
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  }
  // Only the default entry is bold, matching how Windows shows a menu's default item.
  if (bold) metrics.lfMenuFont.lfWeight = FW_BOLD;
  return UniqueGdiObject(CreateFontIndirectW(&metrics.lfMenuFont));
}

}  // namespace

Win32PopupMenu::Win32PopupMenu() {
  // Top-level: menus need an owner that can be the foreground window.
  (void)MakeHiddenWindow(kOwnerClass, HiddenWindowKind::TopLevel, this);
}

Win32PopupMenu::~Win32PopupMenu() {
  if (owner_ != nullptr) DestroyWindow(static_cast<HWND>(owner_));
}

int Win32PopupMenu::Add(int parent, Kind kind, const std::string& text) {
  // Ids start at 1 and only grow, even across Clear, so 0 and negative values never name an item.
  // Popup relies on this when it treats a result of 0 or less as no choice.
  const int id = nextId_++;
  Item item;
  item.kind = kind;
  item.parent = parent;
  item.text = WideFromUtf8(text);
  items_.emplace(id, std::move(item));
  return id;
}

int Win32PopupMenu::AddEntry(int parent, const std::string& text) {
  return Add(parent, Kind::Entry, text);
}
int Win32PopupMenu::AddSubMenu(int parent, const std::string& text) {
  return Add(parent, Kind::SubMenu, text);
}
int Win32PopupMenu::AddSeparator(int parent) {
  // A separator has no text; Build appends it with MF_SEPARATOR alone.
  return Add(parent, Kind::Separator, {});
}

void Win32PopupMenu::Clear() {
  items_.clear();
  // Resetting to 0 leaves no default, since no item can have id 0.
  default_ = 0;
}

void Win32PopupMenu::SetText(int id, const std::string& text) {
  if (auto it = items_.find(id); it != items_.end()) it->second.text = WideFromUtf8(text);
}
void Win32PopupMenu::SetEnabled(int id, bool enabled) {
  if (auto it = items_.find(id); it != items_.end()) it->second.enabled = enabled;
}
void Win32PopupMenu::SetVisible(int id, bool visible) {
  if (auto it = items_.find(id); it != items_.end()) it->second.visible = visible;
}
void Win32PopupMenu::SetChecked(int id, bool checked) {
  if (auto it = items_.find(id); it != items_.end()) it->second.checked = checked;
}
void Win32PopupMenu::SetDefault(int id) {
  // The id is not looked up: an id that is not in the model simply matches nothing in Build or in
  // the font choice.
  default_ = id;
}
void Win32PopupMenu::SetMeasure(int id, MeasureHandler measure) {
  if (auto it = items_.find(id); it != items_.end()) it->second.measure = std::move(measure);
}
void Win32PopupMenu::SetChosenHandler(std::function<void(int)> handler) {
  chosen_ = std::move(handler);
}

void* Win32PopupMenu::Build(int parent) const {
  HMENU menu = CreatePopupMenu();
  // std::map iterates in id order, so the siblings of a parent appear in the order they were
  // added.
  for (const auto& [id, item] : items_) {
    if (item.parent != parent || !item.visible) continue;
    // The separator branch below ignores these flags and uses only MF_SEPARATOR.
    UINT flags = item.enabled ? MF_ENABLED : MF_GRAYED;
    if (item.checked) flags |= MF_CHECKED;
    if (item.kind == Kind::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.kind == Kind::SubMenu && item.measure) {
      // Drawn as the entries beside it: the same height, indent and highlight.
      AppendMenuW(menu, flags | MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(Build(id)),
                  reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id)));
    } else if (item.kind == Kind::SubMenu) {
      // Each submenu's HMENU is built by recursing with the submenu's own id as the parent.
      AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(Build(id)), item.text.c_str());
    } else if (item.measure) {
      // The entry's id comes back as item data in WM_MEASUREITEM and WM_DRAWITEM.
      AppendMenuW(menu, flags | MF_OWNERDRAW, static_cast<UINT_PTR>(id),
                  reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id)));
    } else {
      AppendMenuW(menu, flags | MF_STRING, static_cast<UINT_PTR>(id), item.text.c_str());
    }
    // With FALSE, the item is found by its command id rather than by its position.
    if (id == default_) SetMenuDefaultItem(menu, static_cast<UINT>(id), FALSE);
  }
  return menu;
}

std::optional<int> Win32PopupMenu::Popup(int screenX, int screenY) {
  HWND owner = static_cast<HWND>(owner_);
  // The menu is rebuilt on every open, so it reflects the model's current text, states and
  // visibility.
  HMENU menu = static_cast<HMENU>(Build(kMenuRoot));
  // The point is in the coordinates of the window the menu opens from; the menu takes its DPI.
  const double scale = ScreenCoordinateScale();
  HWND active = GetActiveWindow();
  // OnMessage reads dpi_ while the menu is being tracked, so it has to be set before
  // TrackPopupMenuEx.
  dpi_ = active != nullptr ? WindowDpi(active) : GetDpiForSystem();
  // Without the foreground, a menu opened from the tray would not close on a click elsewhere.
  SetForegroundWindow(owner);
  // With TPM_RETURNCMD, the call returns the chosen id, or 0 when the menu is dismissed, instead
  // of posting WM_COMMAND to the owner.
  const int chosen = static_cast<int>(TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON,
      ToPixels(screenX, scale), ToPixels(screenY, scale), owner, nullptr));
  // Posting WM_NULL to the owner after the menu closes is the documented step that lets a menu
  // opened from the tray open correctly the next time.
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);  // the submenus with it
  // The returned id is checked against the model before it is reported.
  if (chosen <= 0 || items_.count(chosen) == 0) return std::nullopt;
  if (chosen_) {
    // The handler is called through a copy, so it can call SetChosenHandler while it runs without
    // destroying the function that is executing.
    auto handler = chosen_;
    handler(chosen);
  }
  return chosen;
}

std::intptr_t Win32PopupMenu::OnMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
  if (message != WM_MEASUREITEM && message != WM_DRAWITEM) {
    return DefWindowProcW(static_cast<HWND>(owner_), message, wParam, lParam);
  }
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // For an owner-drawn item, itemData is the id that Build passed to AppendMenuW in place of a
    // text pointer.
    const int id = static_cast<int>(measure->itemData);
    const auto it = items_.find(id);
    if (it == items_.end()) return FALSE;
    HDC dc = GetDC(static_cast<HWND>(owner_));
    // The default entry is measured in bold, the same font it is drawn with.
    const UniqueGdiObject font = MenuFont(id == default_, dpi_);
    HGDIOBJ old = SelectObject(dc, font.As<HFONT>());
    SIZE extent{};
    GetTextExtentPoint32W(dc, it->second.text.c_str(), static_cast<int>(it->second.text.size()),
                          &extent);
    SelectObject(dc, old);
    ReleaseDC(static_cast<HWND>(owner_), dc);
    // The handler sizes in coordinates of 96 DPI, as the core does everywhere.
    const double scale = DpiScale(dpi_);
    // The width is the text plus a margin on each side. At 144 DPI the scale is 1.5, so each
    // margin is 12 pixels and a 100-pixel text needs 124 pixels. The height is the text plus 4
    // coordinates, but never less than the system menu row height. Both are converted back to
    // coordinates before the handler sees them.
    MenuItemSize size{.width = ToCoordinate(extent.cx + 2 * ToPixels(kTextMargin, scale), scale),
                      .height = ToCoordinate(std::max<int>(extent.cy + ToPixels(4, scale),
                                                           GetSystemMetricsForDpi(SM_CYMENU, dpi_)),
                                             scale)};
    if (it->second.measure) size = it->second.measure(id, size);
    // A negative size from the handler is clamped to 0 pixels.
    measure->itemWidth = static_cast<UINT>(std::max(ToPixels(size.width, scale), 0));
    measure->itemHeight = static_cast<UINT>(std::max(ToPixels(size.height, scale), 0));
    return TRUE;
  }
  auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  const auto it = items_.find(static_cast<int>(draw->itemData));
  if (it == items_.end()) return FALSE;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool grayed = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  // The whole row is painted first: in the highlight colour when the entry is selected, otherwise
  // in the menu colour.
  FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  SetBkMode(draw->hDC, TRANSPARENT);
  SetTextColor(draw->hDC, GetSysColor(grayed     ? COLOR_GRAYTEXT
                                      : selected ? COLOR_HIGHLIGHTTEXT
                                                 : COLOR_MENUTEXT));
  const UniqueGdiObject font = MenuFont(static_cast<int>(draw->itemData) == default_, dpi_);
  HGDIOBJ old = SelectObject(draw->hDC, font.As<HFONT>());
  RECT text = draw->rcItem;
  // This uses the same margin that the measure step added, so the text fits the width it was
  // given.
  text.left += ToPixels(kTextMargin, DpiScale(dpi_));

  DrawTextW(draw->hDC, it->second.text.c_str(), static_cast<int>(it->second.text.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  SelectObject(draw->hDC, old);
  return TRUE;
}

}  // namespace qv::win32
