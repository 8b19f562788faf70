/*
 * Exposes a skinned window's controls to Qt accessibility by translating the core's AccessibleTree
 * into Qt interfaces. QtAccessibility stores a pointer to itself in a property on the window, and
 * the installed Factory reads that property to build a WindowInterface. That interface's children
 * are one ControlInterface per tree child, followed by the window's visible direct-child
 * QLineEdits. QtAccessibility::Child creates ControlInterfaces on demand, caches them in children_
 * and registers them with Qt; they are dropped whenever the tree is replaced or its children
 * change. Each ControlInterface re-reads its node for every query and sends actions and values
 * back to the tree, while Notify turns the core's changes into Qt events.
 */
#include "platform/qt/qt_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QVariant>

namespace qv {
namespace {

// The window widget's property that leads the factory to its bridge.
constexpr const char* kBridgeProperty = "qvAccessibility";

// A value outside the listed enumerators falls past the switch and is reported as a button.
QAccessible::Role QtRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton:
      return QAccessible::Button;
    case AccessibleRole::CheckBox:
      return QAccessible::CheckBox;
    case AccessibleRole::RadioButton:
      return QAccessible::RadioButton;
    case AccessibleRole::PageTab:
      return QAccessible::PageTab;
    case AccessibleRole::Slider:
      return QAccessible::Slider;
    case AccessibleRole::SpinBox:
      return QAccessible::SpinBox;
    case AccessibleRole::List:
      return QAccessible::List;
    case AccessibleRole::ListItem:
      return QAccessible::ListItem;
    case AccessibleRole::StaticText:
      return QAccessible::StaticText;
    case AccessibleRole::Edit:
      return QAccessible::EditableText;
    case AccessibleRole::Picture:
      return QAccessible::Graphic;
  }
  return QAccessible::Button;
}

// Only check boxes and radio buttons count as checkable, which also makes their default action a
// toggle instead of a press.
bool Checkable(AccessibleRole role) {
  return role == AccessibleRole::CheckBox || role == AccessibleRole::RadioButton;
}

QtAccessibility* BridgeOf(const QWidget* window) {
  // A null widget, or a window without the property, yields null, and Factory then declines the
  // object.
  if (window == nullptr) return nullptr;
  const QVariant v = window->property(kBridgeProperty);
  return v.isValid() ? static_cast<QtAccessibility*>(v.value<void*>()) : nullptr;
}

// The native edits laid over the skin: visible ones, after the controls.
QList<QLineEdit*> NativeEdits(QWidget* window) {
  QList<QLineEdit*> edits;
  // Only direct children are searched and hidden edits are skipped, so the list is rebuilt on
  // every call and follows edits as they are shown or hidden.
  for (QLineEdit* e : window->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    if (e->isVisible()) edits.push_back(e);
  }
  return edits;
}

// One skinned control. It holds no data of its own: every answer reads the core's tree, so a
// rename or a new value is seen at once.
class ControlInterface final : public QAccessibleInterface,
                               public QAccessibleActionInterface,
                               public QAccessibleValueInterface {
 public:
  // Holds only the bridge and a position, so the interface refers to whatever node currently sits
  // at index_.
  ControlInterface(QtAccessibility& bridge, int index) : bridge_(bridge), index_(index) {}

  [[nodiscard]] const AccessibleNode* Node() const {
    AccessibleTree* tree = bridge_.Tree();
    // Null when the bridge has no tree or index_ is past the tree's children; every query below
    // treats that as a vanished object.
    return tree != nullptr ? tree->Child(index_) : nullptr;
  }

  bool isValid() const override { return Node() != nullptr; }
  // The control is drawn by the skin and has no QObject, so WindowInterface::indexOfChild matches
  // controls by interface pointer instead.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bridge_.Window()->windowHandle(); }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    // Qt's lookup of the window goes through the installed factory, giving the WindowInterface
    // whose child this is.
    return QAccessible::queryAccessibleInterface(bridge_.Window());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  // Controls are leaves, so childAt, child and indexOfChild have nothing to return.
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    const AccessibleNode* n = Node();
    if (n == nullptr) return {};
    if (t == QAccessible::Name) return QString::fromStdString(n->name);
    // The value is read out as a plain integer; for example, 800 reads "800". Nodes without a
    // value give empty text.
    if (t == QAccessible::Value && n->value) return QString::number(n->value->value);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const AccessibleNode* n = Node();
    if (n == nullptr) return {};
    const PixelRect& r = n->screenRect;
    return {r.left, r.top, r.Width(), r.Height()};
  }
  QAccessible::Role role() const override {
    const AccessibleNode* n = Node();
    return n != nullptr ? QtRole(n->role) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const AccessibleNode* n = Node();
    if (n == nullptr) {
      // A vanished node reports only invalid, so no stale flags are read.
      s.invalid = true;
      return s;
    }
    s.focusable = n->states.focusable;
    s.focused = n->states.focused;
    s.pressed = n->states.pressed;
    s.checkable = Checkable(n->role);
    s.checked = n->states.checked;
    s.disabled = n->states.disabled;
    // Only tabs and list items are selectable, whatever the node's selected flag holds.
    s.selectable = n->role == AccessibleRole::PageTab || n->role == AccessibleRole::ListItem;
    s.selected = n->states.selected;
    s.active = s.focused;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    const AccessibleNode* n = Node();
    // The action interface is offered even for a vanished node, whose actionNames is then empty.
    // The value interface is offered only while the node has a value, so Notify sends an empty
    // value for other nodes.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::ValueInterface && n != nullptr && n->value) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return nullptr;
  }

  // Actions: what a click does, and taking the focus.
  QStringList actionNames() const override {
    QStringList names;
    const AccessibleNode* n = Node();
    if (n == nullptr) return names;
    // For example, a focusable check box with an action lists toggle, then set focus; a node with
    // a value adds increase and decrease.
    if (n->hasAction) names << (Checkable(n->role) ? toggleAction() : pressAction());
    if (n->states.focusable) names << setFocusAction();
    if (n->value) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    AccessibleTree* tree = bridge_.Tree();
    const AccessibleNode* n = Node();
    if (tree == nullptr || n == nullptr) return;
    // Press and toggle both run the default action. Increase and decrease step by exactly 1, for
    // example from 800 to 801 or 799. The tree's results are discarded.
    if (name == pressAction() || name == toggleAction()) {
      (void)tree->DoDefaultAction(index_);
    } else if (name == setFocusAction()) {
      (void)tree->SetFocus(index_);
    } else if (n->value && (name == increaseAction() || name == decreaseAction())) {
      (void)tree->SetValue(index_, n->value->value + (name == increaseAction() ? 1 : -1));
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Values: the DPI level, the pointer speed and the other spins and sliders.
  QVariant currentValue() const override {
    const AccessibleNode* n = Node();
    return n != nullptr && n->value ? QVariant(n->value->value) : QVariant();
  }
  void setCurrentValue(const QVariant& value) override {
    // Uses toInt, so a non-numeric QVariant arrives as 0.
    if (AccessibleTree* tree = bridge_.Tree()) (void)tree->SetValue(index_, value.toInt());
  }
  QVariant maximumValue() const override {
    const AccessibleNode* n = Node();
    return n != nullptr && n->value ? QVariant(n->value->max) : QVariant();
  }
  QVariant minimumValue() const override {
    const AccessibleNode* n = Node();
    return n != nullptr && n->value ? QVariant(n->value->min) : QVariant();
  }
  // Whole-unit steps, matching the plus or minus 1 of doAction.
  QVariant minimumStepSize() const override { return 1; }

 private:
  // The interface is owned by Qt's registry and deleted through DropChildren, which the bridge's
  // destructor runs, so this reference does not outlive the bridge.
  QtAccessibility& bridge_;
  int index_;
};

// The skinned window: its controls, then its native edits.
class WindowInterface final : public QAccessibleWidget {
 public:
  WindowInterface(QWidget* w, QtAccessibility& bridge)
      : QAccessibleWidget(w, QAccessible::Window), bridge_(bridge) {}

  // Controls take child indices 0 to Controls() minus 1 and the edits follow; with 5 controls and
  // 2 edits, index 6 is the second edit.
  int Controls() const {
    AccessibleTree* tree = bridge_.Tree();
    return tree != nullptr ? tree->ChildCount() : 0;
  }
  QString text(QAccessible::Text t) const override {
    AccessibleTree* tree = bridge_.Tree();
    // Without a tree, and for every other text kind, Qt's widget answer is used.
    if (t == QAccessible::Name && tree != nullptr)
      return QString::fromStdString(tree->WindowName());
    return QAccessibleWidget::text(t);
  }
  int childCount() const override {
    return Controls() + static_cast<int>(NativeEdits(widget()).size());
  }
  QAccessibleInterface* child(int index) const override {
    const int controls = Controls();
    if (index < 0) return nullptr;
    // Taken from the bridge's cache, so an index yields the same registered interface until the
    // children change.
    if (index < controls) return bridge_.Child(index);
    const QList<QLineEdit*> edits = NativeEdits(widget());
    const int e = index - controls;
    // Past the edits, for example index 7 with 5 controls and 2 edits, gives null.
    return e < edits.size() ? QAccessible::queryAccessibleInterface(edits[e]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Controls are matched by pointer in the bridge's cache, edits by their QObject.
    const int i = bridge_.IndexOf(child);
    if (i >= 0) return i;
    const QList<QLineEdit*> edits = NativeEdits(widget());
    for (int e = 0; e < edits.size(); ++e) {
      if (child != nullptr && child->object() == edits[e]) return Controls() + e;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Searched from the last child backwards, so an edit wins where it overlaps a control.
    for (int i = childCount() - 1; i >= 0; --i) {
      QAccessibleInterface* c = child(i);
      if (c != nullptr && c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    AccessibleTree* tree = bridge_.Tree();
    // The tree's focused control when it reports a non-negative index; otherwise Qt's focused
    // widget, which covers the native edits.
    if (tree != nullptr && tree->FocusedChild() >= 0) return bridge_.Child(tree->FocusedChild());
    return QAccessibleWidget::focusChild();
  }

 private:
  QtAccessibility& bridge_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  // qobject_cast gives null for non-widgets, which BridgeOf then turns away.
  auto* w = qobject_cast<QWidget*>(object);
  QtAccessibility* bridge = BridgeOf(w);
  return bridge != nullptr ? new WindowInterface(w, *bridge) : nullptr;
}

}  // namespace

QtAccessibility::QtAccessibility(QWidget* window) : window_(window) {
  // The destructor writes to window_ as well, so the window must outlive the bridge.
  window_->setProperty(kBridgeProperty, QVariant::fromValue(static_cast<void*>(this)));
}

QtAccessibility::~QtAccessibility() {
  DropChildren();
  // Clears the property so later lookups of the window no longer reach this object.
  window_->setProperty(kBridgeProperty, QVariant());
}

void QtAccessibility::SetTree(AccessibleTree* tree) {
  // The old interfaces go first because their indices refer to the old tree's children.
  DropChildren();
  tree_ = tree;
}

QAccessibleInterface* QtAccessibility::Child(int index) {
  if (tree_ == nullptr || index < 0 || index >= tree_->ChildCount()) return nullptr;
  // The cache only grows here, filling new slots with null; only DropChildren empties it.
  if (children_.size() < static_cast<std::size_t>(tree_->ChildCount())) {
    children_.resize(static_cast<std::size_t>(tree_->ChildCount()), nullptr);
  }
  // A reference into the slot, so the new interface is stored in place.
  QAccessibleInterface*& c = children_[static_cast<std::size_t>(index)];
  if (c == nullptr) {
    c = new ControlInterface(*this, index);
    // Registered: Qt keeps the id for AT-SPI's object paths and deletes it with the cache.
    QAccessible::registerAccessibleInterface(c);
  }
  return c;
}

int QtAccessibility::IndexOf(const QAccessibleInterface* child) const {
  // A linear search of the cache; an interface not made here gives -1.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i] != nullptr && children_[i] == child) return static_cast<int>(i);
  }
  return -1;
}

void QtAccessibility::DropChildren() {
  for (QAccessibleInterface* c : children_) {
    // Deleted through Qt by unique id, so Qt's cache forgets each one as well.
    if (c != nullptr) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(c));
  }
  children_.clear();
}

void QtAccessibility::Notify(AccessibleChange change, int index) {
  if (change == AccessibleChange::Children) {
    // Other controls now: the old objects go, the new ones are made as they are asked for.
    DropChildren();
    // Sent before the isActive check, so a children change always empties the cache and is always
    // reported.
    QAccessibleEvent reorder(window_, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    return;
  }
  // With no client listening, other changes are skipped, so no interfaces are made just to
  // announce them.
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* c = Child(index);
  if (c == nullptr) return;
  switch (change) {
    case AccessibleChange::Focus: {
      QAccessibleEvent event(c, QAccessible::Focus);
      QAccessible::updateAccessibility(&event);
      break;
    }
    case AccessibleChange::State: {
      // The event marks which flags changed, not their values; all four that a node toggles are
      // set so that clients re-read the state.
      QAccessible::State changed;
      changed.checked = true;
      changed.pressed = true;
      changed.disabled = true;
      changed.selected = true;
      QAccessibleStateChangeEvent event(c, changed);
      QAccessible::updateAccessibility(&event);
      break;
    }
    case AccessibleChange::Value: {
      QAccessibleValueChangeEvent event(c, c->interface_cast(QAccessible::ValueInterface) != nullptr
                                               ? static_cast<QAccessibleValueInterface*>(
                                                     c->interface_cast(QAccessible::ValueInterface))
                                                     ->currentValue()
                                               : QVariant());
      QAccessible::updateAccessibility(&event);
      break;
    }
    case AccessibleChange::Name: {
      QAccessibleEvent event(c, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&event);
      break;
    }
    // Handled above; listed so the switch names every enumerator.
    case AccessibleChange::Children:
      break;
  }
}

QAccessibleInterface* QtAccessibility::InterfaceFor(QWidget* window) {
  return QAccessible::queryAccessibleInterface(window);
}

void InstallAccessibleFactory() {
  // Without this, Factory is never asked, so no window gets a WindowInterface.
  QAccessible::installFactory(Factory);
}

}  // namespace qv
