#pragma once
// The program's popup menus as a named tree over the PopupMenu port: entries keep the names and
// tags of the menu definitions, so that texts, templates and click handlers are found by name.
// Also the placement of a menu under a skin control and the sizes of owner-drawn entries.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_types.h"
#include "platform/popup_menu.h"

namespace qv {

class TSkin;

struct MenuNode {
  int id = 0;
  int parent = kMenuRoot;
  std::string name;
  int tag = 0;
  bool separator = false;
  bool subMenu = false;
  std::vector<int> children;
};

using MenuClickHandler = std::function<void(const MenuNode& entry)>;

// The size every owner-drawn entry reports, set from the control a menu opens under.
struct PopupSizing {
  int popupWidth = 0;
  int itemWidth = 0;
  int itemHeight = 19;
};

class MenuTree {
 public:
  explicit MenuTree(PopupMenu& menu);
  MenuTree(const MenuTree&) = delete;
  MenuTree& operator=(const MenuTree&) = delete;

  int AddEntry(int parent, std::string name, const std::string& text, int tag = 0);
  int AddSubMenu(int parent, std::string name, const std::string& text);
  int AddSeparator(int parent);

  // First entry of that name, in creation order; nullptr when none.
  [[nodiscard]] const MenuNode* Find(std::string_view name) const;
  [[nodiscard]] const MenuNode* Node(int id) const;
  [[nodiscard]] const MenuNode& Root() const { return nodes_.at(kMenuRoot); }
  void SetTag(int id, int tag);

  void SetText(std::string_view name, const std::string& text);
  void SetEnabled(std::string_view name, bool enabled);
  void SetVisible(std::string_view name, bool visible);

  // The click handler and the measure of one entry.
  void SetClickHandler(int id, MenuClickHandler handler);
  void SetMeasure(int id, PopupMenu::MeasureHandler measure);

  // The menu's own tag (the button a button menu was opened for).
  int tag = 0;

  [[nodiscard]] PopupMenu& Menu() { return menu_; }

 private:
  int Insert(MenuNode node);
  void Chosen(int id);

  PopupMenu& menu_;
  std::map<int, MenuNode> nodes_;
  std::vector<int> order_;
  std::map<int, MenuClickHandler> handlers_;
};

// Separators keep their proposed size; every other entry is at least the item width wide and
// exactly the item height high.
[[nodiscard]] MenuItemSize MeasureMenuItem(const PopupSizing& sizing, MenuItemSize proposed);

// Gives every leaf below `entry` the click handler, and every entry the measure when asked;
// sub-menus are wired the same way with measure on. False when `entry` has no sub-entries.
bool WireMenuItems(MenuTree& tree, int entry, const MenuClickHandler& click, bool measure,
                   const PopupSizing& sizing);

// Opens the menu beside (toRight) or below a control of the skin and waits until it closes.
// True when an entry was chosen; false at once when the skin's window is not on the screen.
bool PopupAtControl(MenuTree& tree, TSkin& skin, const PixelRect& control, bool toRight,
                    PopupSizing& sizing, bool windowShown);

}  // namespace qv
