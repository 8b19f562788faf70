#pragma once
// PopupMenu on TrackPopupMenuEx. The entries live in a model; the menu handles are built from
// it when the menu opens. Entries with a measure handler are owner-drawn, so that they take
// the size the handler gives them.

#include <map>
#include <vector>

#include "platform/popup_menu.h"

namespace qv::win32 {

class Win32PopupMenu final : public PopupMenu {
 public:
  Win32PopupMenu();
  ~Win32PopupMenu() override;
  Win32PopupMenu(const Win32PopupMenu&) = delete;
  Win32PopupMenu& operator=(const Win32PopupMenu&) = delete;

  [[nodiscard]] int AddEntry(int parent, const std::string& text) override;
  [[nodiscard]] int AddSubMenu(int parent, const std::string& text) override;
  [[nodiscard]] int AddSeparator(int parent) override;
  void Clear() override;
  void SetText(int id, const std::string& text) override;
  void SetEnabled(int id, bool enabled) override;
  void SetVisible(int id, bool visible) override;
  void SetChecked(int id, bool checked) override;
  void SetDefault(int id) override;
  void SetMeasure(int id, MeasureHandler measure) override;
  void SetChosenHandler(std::function<void(int id)> handler) override;
  [[nodiscard]] std::optional<int> Popup(int screenX, int screenY) override;

  // The owner window's entry for owner-drawn entries; not for callers.
  void SetWindowHandle(void* hwnd) { owner_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  enum class Kind { Entry, SubMenu, Separator };
  struct Item {
    Kind kind = Kind::Entry;
    int parent = kMenuRoot;
    std::wstring text;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    MeasureHandler measure;
  };
  int Add(int parent, Kind kind, const std::string& text);
  [[nodiscard]] void* Build(int parent) const;  // HMENU

  void* owner_ = nullptr;  // HWND
  unsigned dpi_ = 96;      // of the menu being shown
  std::map<int, Item> items_;
  int nextId_ = 1;
  int default_ = 0;
  std::function<void(int)> chosen_;
};

}  // namespace qv::win32
