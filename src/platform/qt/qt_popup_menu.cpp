/*
 * Builds popup menus on QMenu whose entries are addressed by ids kept in entries_, each with its
 * action, parent menu, optional sub-menu and measure handler. Each action's data holds its id, so
 * the triggered connection, Popup and the size lookup all find the entry from the action alone.
 * MeasuredMenu remembers the action whose style option was last filled, and MeasureStyle reads it
 * when asked for an item's size, passing the style's proposal to that entry's measure handler.
 * Popup makes every menu measure again before running the root menu.
 */
#include "platform/qt/qt_popup_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace qv {

// Remembers which action the style is being asked about: QMenu fills the style option of an
// action and asks for its size right after.
class QtPopupMenu::MeasuredMenu final : public QMenu {
 public:
  // owner_ answers size queries through Measure; the menu does not own it.
  MeasuredMenu(const QtPopupMenu* owner, QWidget* parent) : QMenu(parent), owner_(owner) {}

  [[nodiscard]] const QtPopupMenu* Owner() const { return owner_; }
  [[nodiscard]] const QAction* Current() const { return current_; }

  // QMenu keeps the sizes of its entries until they change; measured ones may differ at every
  // opening (the control the menu opens under), so they are asked for again.
  void Remeasure() {
    QEvent change(QEvent::StyleChange);
    // A StyleChange makes QMenu work its entry sizes out again, so sizeFromContents is asked once
    // more for each entry.
    QCoreApplication::sendEvent(this, &change);
  }

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    // Mutable because this override is const; it stays set after the call so the size query right
    // after can read it.
    current_ = action;
    QMenu::initStyleOption(option, action);
  }

  // Entries are chosen with the left button only. Another button on an entry does nothing and
  // the menu stays open; pressed outside the menu it still closes it.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton && rect().contains(event->position().toPoint())) {
      event->accept();
      return;
    }
    QMenu::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Releases of other buttons never reach QMenu, so they cannot trigger an entry.
    if (event->button() != Qt::LeftButton) {
      event->accept();
      return;
    }
    QMenu::mouseReleaseEvent(event);
  }

 private:
  const QtPopupMenu* owner_;
  mutable const QAction* current_ = nullptr;
};

class QtPopupMenu::MeasureStyle final : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const QSize proposed = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = dynamic_cast<const MeasuredMenu*>(widget);
    // Other content types, separators, menus not built here and a menu that has filled no option
    // yet keep the style's own size.
    if (type != CT_MenuItem || item == nullptr || menu == nullptr || menu->Current() == nullptr ||
        item->menuItemType == QStyleOptionMenuItem::Separator) {
      return proposed;
    }
    const MenuItemSize measured = menu->Owner()->Measure(
        menu->Current(), {.width = proposed.width(), .height = proposed.height()});
    return {measured.width, measured.height};
  }
};

QtPopupMenu::QtPopupMenu()
    : style_(std::make_unique<MeasureStyle>()),
      root_(std::make_unique<MeasuredMenu>(this, nullptr)) {
  // style_ is declared before root_, so it is destroyed after every menu that uses it.
  root_->setStyle(style_.get());
}

QtPopupMenu::~QtPopupMenu() {
  Clear();
  // Clear runs first so sub-menus are deleted through entries_, before the root goes.
  root_.reset();
}

QtPopupMenu::MeasuredMenu* QtPopupMenu::MenuOf(int parent) const {
  // Unknown ids and ids of plain entries or separators give null, which makes the Add methods
  // return 0.
  if (parent == kMenuRoot) return root_.get();
  const auto found = entries_.find(parent);
  return found == entries_.end() ? nullptr : found->second.subMenu;
}

int QtPopupMenu::Register(QAction* action, MeasuredMenu* parent, MeasuredMenu* subMenu) {
  // Ids start at 1 and are never reused, not even after Clear, so 0 can only mean failure.
  const int id = nextId_++;
  action->setData(id);
  if (!action->isSeparator() && subMenu == nullptr) {
    // Separators and sub-menu titles get no triggered connection, so chosen_ only ever sees plain
    // entries.
    QObject::connect(action, &QAction::triggered, [this, id] {
      if (!chosen_) return;
      // Copied before the call, so the handler may replace chosen_ while it runs.
      auto handler = chosen_;
      handler(id);
    });
  }
  entries_[id] = Entry{.action = action, .parent = parent, .subMenu = subMenu, .measure = {}};
  return id;
}

int QtPopupMenu::AddEntry(int parent, const std::string& text) {
  MeasuredMenu* menu = MenuOf(parent);
  if (menu == nullptr) return 0;
  return Register(menu->addAction(QString::fromStdString(text)), menu, nullptr);
}

int QtPopupMenu::AddSubMenu(int parent, const std::string& text) {
  MeasuredMenu* menu = MenuOf(parent);
  if (menu == nullptr) return 0;
  // Parented to the root, so Clear and the destructor find every sub-menu.
  auto* sub = new MeasuredMenu(this, root_.get());
  sub->setStyle(style_.get());
  sub->setTitle(QString::fromStdString(text));
  return Register(menu->addMenu(sub), menu, sub);
}

int QtPopupMenu::AddSeparator(int parent) {
  MeasuredMenu* menu = MenuOf(parent);
  if (menu == nullptr) return 0;
  return Register(menu->addSeparator(), menu, nullptr);
}

void QtPopupMenu::Clear() {
  // Deleting a null subMenu does nothing, so only sub-menu entries free a widget here.
  for (auto& [id, entry] : entries_) delete entry.subMenu;
  entries_.clear();
  root_->clear();
}

void QtPopupMenu::SetText(int id, const std::string& text) {
  if (QAction* action = Action(id)) action->setText(QString::fromStdString(text));
}

void QtPopupMenu::SetEnabled(int id, bool enabled) {
  if (QAction* action = Action(id)) action->setEnabled(enabled);
}

void QtPopupMenu::SetVisible(int id, bool visible) {
  if (QAction* action = Action(id)) action->setVisible(visible);
}

void QtPopupMenu::SetChecked(int id, bool checked) {
  if (QAction* action = Action(id)) {
    // Made checkable on first use, so entries never given a check state show no check box.
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

void QtPopupMenu::SetDefault(int id) {
  // Id 0 clears only the root's default; a default set in a sub-menu stays.
  if (id == 0) {
    root_->setDefaultAction(nullptr);
    return;
  }
  const auto found = entries_.find(id);
  // The default is set on the menu the entry lives in, not always on the root.
  if (found != entries_.end()) found->second.parent->setDefaultAction(found->second.action);
}

void QtPopupMenu::SetMeasure(int id, MeasureHandler measure) {
  const auto found = entries_.find(id);
  if (found != entries_.end()) found->second.measure = std::move(measure);
}

void QtPopupMenu::SetChosenHandler(std::function<void(int id)> handler) {
  chosen_ = std::move(handler);
}

std::optional<int> QtPopupMenu::Popup(int screenX, int screenY) {
  root_->Remeasure();
  for (auto& [id, entry] : entries_) {
    if (entry.subMenu != nullptr) entry.subMenu->Remeasure();
  }
  // exec blocks until the menu closes and gives null when it is dismissed without a choice.
  const QAction* chosen = root_->exec(QPoint(screenX, screenY));
  if (chosen == nullptr) return std::nullopt;
  return chosen->data().toInt();
}

QMenu* QtPopupMenu::Menu() const {
  return root_.get();
}

QAction* QtPopupMenu::Action(int id) const {
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second.action;
}

MenuItemSize QtPopupMenu::Measure(const QAction* action, MenuItemSize proposed) const {
  // Actions whose id has no entry, or entries without a measure handler, keep the proposed size.
  const auto found = entries_.find(action->data().toInt());
  if (found == entries_.end() || !found->second.measure) return proposed;
  return found->second.measure(found->first, proposed);
}

}  // namespace qv
