#pragma once
// A popup menu: a tree of entries with text, state and separators, opened at a screen point
// until the user chooses an entry or dismisses it. Entries may have their size decided by a
// measure handler, as owner-drawn menus do.

#include <functional>
#include <optional>
#include <string>

namespace qv {

// The menu itself, as the parent of its top-level entries.
inline constexpr int kMenuRoot = 0;

struct MenuItemSize {
  int width = 0;
  int height = 0;
};

class PopupMenu {
 public:
  virtual ~PopupMenu() = default;

  // New entries go to the end of `parent` (kMenuRoot or an entry made by AddSubMenu). Each
  // returns the new entry's id; ids are positive and unique in the menu.
  [[nodiscard]] virtual int AddEntry(int parent, const std::string& text) = 0;
  [[nodiscard]] virtual int AddSubMenu(int parent, const std::string& text) = 0;
  [[nodiscard]] virtual int AddSeparator(int parent) = 0;
  // Removes every entry.
  virtual void Clear() = 0;

  virtual void SetText(int id, const std::string& text) = 0;
  virtual void SetEnabled(int id, bool enabled) = 0;
  virtual void SetVisible(int id, bool visible) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // The entry shown as the default one (bold); 0 for none.
  virtual void SetDefault(int id) = 0;

  // Called with the size the entry would have; the result is the size it gets. Asked again at
  // every opening, so a size may follow what the menu opens for. An empty function gives the
  // proposed size back. Separators are never measured.
  using MeasureHandler = std::function<MenuItemSize(int id, MenuItemSize proposed)>;
  virtual void SetMeasure(int id, MeasureHandler measure) = 0;

  // Called when the user chooses an entry, wherever the menu was opened from.
  virtual void SetChosenHandler(std::function<void(int id)> handler) = 0;

  // Opens the menu with its top-left corner at the screen point and waits until it closes.
  // Entries are chosen with the left mouse button (or the keyboard), never another button.
  // The chosen entry's id (after its chosen handler ran), or none when dismissed.
  [[nodiscard]] virtual std::optional<int> Popup(int screenX, int screenY) = 0;
};

}  // namespace qv
