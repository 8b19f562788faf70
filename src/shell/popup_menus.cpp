/*
 * Mirrors the PopupMenu port's entries as MenuNodes keyed by the id the port hands out, so entries
 * can later be found by name and have their texts, states and handlers set. Each Add call first
 * asks the port for an id, then Insert files the node under its parent and in creation order. The
 * port's chosen callback goes to Chosen, which runs the handler that WireMenuItems gave a leaf.
 * PopupAtControl fills the shared PopupSizing that the measure handlers read, then opens the menu.
 */
#include "shell/popup_menus.h"

#include <algorithm>
#include <utility>

#include "skin/skin.h"

namespace qv {

// The root node exists only here and is never inserted into order_, so Find never returns it; the
// chosen handler captures this, so the port must not call it after the tree is gone.
MenuTree::MenuTree(PopupMenu& menu) : menu_(menu) {
  nodes_[kMenuRoot].subMenu = true;
  menu_.SetChosenHandler([this](int id) { Chosen(id); });
}

// The parent is looked up with operator[], so a parent id not yet known gets an empty node made
// for it.
int MenuTree::Insert(MenuNode node) {
  const int id = node.id;
  nodes_[node.parent].children.push_back(id);
  order_.push_back(id);
  nodes_[id] = std::move(node);
  return id;
}

int MenuTree::AddEntry(int parent, std::string name, const std::string& text, int tag) {
  MenuNode node;
  node.id = menu_.AddEntry(parent, text);
  node.parent = parent;
  node.name = std::move(name);
  node.tag = tag;
  return Insert(std::move(node));
}

int MenuTree::AddSubMenu(int parent, std::string name, const std::string& text) {
  MenuNode node;
  node.id = menu_.AddSubMenu(parent, text);
  node.parent = parent;
  node.name = std::move(name);
  node.subMenu = true;
  return Insert(std::move(node));
}

int MenuTree::AddSeparator(int parent) {
  MenuNode node;
  node.id = menu_.AddSeparator(parent);
  node.parent = parent;
  node.separator = true;
  return Insert(std::move(node));
}

// A linear scan in creation order: with duplicate names the earliest entry wins, and separators
// never match.
const MenuNode* MenuTree::Find(std::string_view name) const {
  for (int id : order_) {
    const MenuNode& node = nodes_.at(id);
    if (!node.separator && node.name == name) return &node;
  }
  return nullptr;
}

const MenuNode* MenuTree::Node(int id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

void MenuTree::SetTag(int id, int tag) {
  auto it = nodes_.find(id);
  if (it != nodes_.end()) it->second.tag = tag;
}

void MenuTree::SetText(std::string_view name, const std::string& text) {
  if (const MenuNode* node = Find(name)) menu_.SetText(node->id, text);
}

void MenuTree::SetEnabled(std::string_view name, bool enabled) {
  if (const MenuNode* node = Find(name)) menu_.SetEnabled(node->id, enabled);
}

void MenuTree::SetVisible(std::string_view name, bool visible) {
  if (const MenuNode* node = Find(name)) menu_.SetVisible(node->id, visible);
}

void MenuTree::SetClickHandler(int id, MenuClickHandler handler) {
  handlers_[id] = std::move(handler);
}

void MenuTree::SetMeasure(int id, PopupMenu::MeasureHandler measure) {
  menu_.SetMeasure(id, std::move(measure));
}

// Nothing runs when the id has no handler, an empty handler or no node.
void MenuTree::Chosen(int id) {
  auto handler = handlers_.find(id);
  const MenuNode* node = Node(id);
  if (handler == handlers_.end() || !handler->second || node == nullptr) return;
  // The handler may rebuild the menu: keep copies of both.
  const MenuClickHandler call = handler->second;
  const MenuNode entry = *node;
  call(entry);
}

// The width is widened to itemWidth but never narrowed, and the height is always replaced:
// proposed 80 wide with itemWidth 120 gives 120 by 19.
MenuItemSize MeasureMenuItem(const PopupSizing& sizing, MenuItemSize proposed) {
  return {std::max(proposed.width, sizing.itemWidth), sizing.itemHeight};
}

bool WireMenuItems(MenuTree& tree, int entry, const MenuClickHandler& click, bool measure,
                   const PopupSizing& sizing) {
  const MenuNode* node = tree.Node(entry);
  if (node == nullptr || node->children.empty()) return false;
  const std::vector<int> children = node->children;
  for (int id : children) {
    const MenuNode* child = tree.Node(id);
    if (child->separator) continue;
    if (measure) {
      // The lambda holds sizing by reference, so the PopupSizing must outlive the entries, and
      // values PopupAtControl writes later apply to every later measure.
      tree.SetMeasure(
          id, [&sizing](int, MenuItemSize proposed) { return MeasureMenuItem(sizing, proposed); });
    } else {
      // An empty handler clears a measure set earlier.
      tree.SetMeasure(id, {});
    }
    if (!child->children.empty()) {
      // A nested level is always measured, even when its parent level was not.
      WireMenuItems(tree, id, click, true, sizing);
    } else {
      tree.SetClickHandler(id, click);
    }
  }
  return true;
}

bool PopupAtControl(MenuTree& tree, TSkin& skin, const PixelRect& control, bool toRight,
                    PopupSizing& sizing, bool windowShown) {
  if (!windowShown) return false;
  // For a control with left 10, top 20, right 110 and bottom 40, toRight anchors at (111, 21) and
  // otherwise at (11, 40); the screen point adds the window's bounds and the skin image's
  // position. The same control gives popupWidth 99 and itemWidth 81.
  const PixelPoint anchor = toRight ? PixelPoint{control.right + 1, control.top + 1}
                                    : PixelPoint{control.left + 1, control.bottom};
  const PixelRect bounds = skin.OwnerWindow().Bounds();
  const PixelPoint origin = skin.SkinImage().Position();
  sizing.popupWidth = control.right - control.left - 1;
  sizing.itemWidth = sizing.popupWidth - 18;
  sizing.itemHeight = 19;
  return tree.Menu()
      .Popup(bounds.left + origin.x + anchor.x, bounds.top + origin.y + anchor.y)
      .has_value();
}

}  // namespace qv
