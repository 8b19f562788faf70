#pragma once
// Popup menus on QMenu. Measured entries get their size through a proxy style that asks the
// entry's measure handler.

#include <QMenu>

#include <map>
#include <memory>

#include "platform/popup_menu.h"

class QAction;

namespace qv {

class QtPopupMenu final : public PopupMenu {
 public:
  QtPopupMenu();
  ~QtPopupMenu() override;
  QtPopupMenu(const QtPopupMenu&) = delete;
  QtPopupMenu& operator=(const QtPopupMenu&) = delete;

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

  // The menu widget, for the tray icon's context menu and for tests.
  [[nodiscard]] QMenu* Menu() const;
  [[nodiscard]] QAction* Action(int id) const;

  class MeasuredMenu;

 private:
  class MeasureStyle;
  struct Entry {
    QAction* action = nullptr;
    MeasuredMenu* parent = nullptr;
    MeasuredMenu* subMenu = nullptr;  // for AddSubMenu entries
    MeasureHandler measure;
  };

  [[nodiscard]] MeasuredMenu* MenuOf(int parent) const;
  int Register(QAction* action, MeasuredMenu* parent, MeasuredMenu* subMenu);
  [[nodiscard]] MenuItemSize Measure(const QAction* action, MenuItemSize proposed) const;

  std::unique_ptr<MeasureStyle> style_;  // outlives the menus that use it
  std::unique_ptr<MeasuredMenu> root_;
  std::map<int, Entry> entries_;
  std::function<void(int)> chosen_;
  int nextId_ = 1;
};

}  // namespace qv
