/*
 * Tests the Qt accessibility adapter against a fake AccessibleTree. The fixture installs the
 * accessible factory and hands a three-control tree to a QtFormWindow's accessibility object, and
 * each test then reads that tree back through QAccessible's interfaces. The tests cover roles,
 * names, states, rectangles and child lookup; check that press, value and focus requests reach the
 * tree; check that a Children notification rebuilds the child objects; and check that navigation
 * keys reach their handler before dialog keys.
 */
#include "platform/qt/qt_accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/qt_form_window.h"

namespace qv {
namespace {

// A window of three controls as the core would describe them.
class ThreeControls final : public AccessibleTree {
 public:
  std::string WindowName() const override { return "Settings"; }
  int ChildCount() const override { return static_cast<int>(nodes.size()); }
  // Any index outside 0..ChildCount()-1 gives null, which is why child(3) on the three nodes
  // returns nullptr.
  const AccessibleNode* Child(int i) const override {
    return i >= 0 && i < ChildCount() ? &nodes[static_cast<std::size_t>(i)] : nullptr;
  }
  int FocusedChild() const override { return focused; }
  // Records every index asked to act and always reports success, so a test can see a press arrive
  // as the index it named.
  bool DoDefaultAction(int i) override {
    actions.push_back(i);
    return true;
  }
  // Only index 2, the slider, takes a value; any other index is refused with false. The value is
  // written straight into nodes[2].value, which must still be set.
  bool SetValue(int i, int v) override {
    if (i != 2) return false;
    nodes[2].value->value = v;
    return true;
  }
  bool SetFocus(int i) override {
    focused = i;
    return true;
  }

  // Rectangles read as left, top, right, bottom: APPLY's {110, 220, 210, 260} is expected back as
  // QRect(110, 220, 100, 40), a width of 210 - 110 and a height of 260 - 220.
  std::vector<AccessibleNode> nodes{
      {.role = AccessibleRole::PushButton,
       .name = "APPLY",
       .states = {.focusable = true},
       .screenRect = {110, 220, 210, 260},
       .value = std::nullopt,
       .hasAction = true},
      {.role = AccessibleRole::RadioButton,
       .name = "PROFILE 3",
       .states = {.focusable = true, .checked = true},
       .screenRect = {10, 20, 110, 60},
       .value = std::nullopt,
       .hasAction = true},
      {.role = AccessibleRole::Slider,
       .name = "Level 1 DPI",
       .states = {.focusable = true},
       .screenRect = {10, 100, 210, 120},
       .value = AccessibleValue{.min = 0, .max = 2, .value = 1},
       .hasAction = false},
  };
  // -1 stands for no focused child until SetFocus is called.
  int focused = -1;
  std::vector<int> actions;
};

class QtAccessibilityTest : public ::testing::Test {
 protected:
  QtAccessibilityTest() {
    InstallAccessibleFactory();
    window.Accessibility()->SetTree(&tree);
  }
  // The tree is declared after the window and is destroyed first, so it is detached here while
  // both still exist.
  ~QtAccessibilityTest() override { window.Accessibility()->SetTree(nullptr); }
  QAccessibleInterface* Root() {
    return QAccessible::queryAccessibleInterface(window.Window().Widget());
  }

  QtFormWindow window;
  ThreeControls tree;
};

TEST_F(QtAccessibilityTest, window_hasOneChildPerControlWithRoleNameStateAndPlace) {
  QAccessibleInterface* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(QAccessible::Name), "Settings");
  ASSERT_EQ(root->childCount(), 3);
  const QAccessibleInterface* apply = root->child(0);
  EXPECT_EQ(apply->role(), QAccessible::Button);
  EXPECT_EQ(apply->text(QAccessible::Name), "APPLY");
  EXPECT_EQ(apply->rect(), QRect(110, 220, 100, 40));
  EXPECT_EQ(apply->parent(), root);
  EXPECT_EQ(root->indexOfChild(apply), 0);
  // Asking for the same index again must give the same pointer, not a fresh interface.
  EXPECT_EQ(root->child(0), apply) << "one object per control while the controls stay";
  const QAccessibleInterface* profile = root->child(1);
  EXPECT_EQ(profile->role(), QAccessible::RadioButton);
  EXPECT_TRUE(profile->state().checked);
  EXPECT_TRUE(profile->state().checkable);
  // The point (50, 40) lies inside PROFILE 3's 10..110 by 20..60 and outside APPLY, so hit testing
  // must pick child 1.
  EXPECT_EQ(root->childAt(50, 40), profile);
  EXPECT_EQ(root->child(3), nullptr);
  // A native edit on the window follows the controls.
  QLineEdit edit(window.Window().Widget());
  edit.show();
  window.Show();
  EXPECT_EQ(root->childCount(), 4);
  EXPECT_EQ(root->child(3)->object(), &edit);
  EXPECT_EQ(root->indexOfChild(root->child(3)), 3);
}

TEST_F(QtAccessibilityTest, actionsAndValues_reachTheTree) {
  QAccessibleInterface* root = Root();
  QAccessibleActionInterface* press = root->child(0)->actionInterface();
  ASSERT_NE(press, nullptr);
  ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(tree.actions, std::vector<int>{0});
  EXPECT_TRUE(root->child(1)->actionInterface()->actionNames().contains(
      QAccessibleActionInterface::toggleAction()));
  EXPECT_EQ(root->child(0)->valueInterface(), nullptr);

  QAccessibleValueInterface* value = root->child(2)->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 1);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 2);
  value->setCurrentValue(2);
  EXPECT_EQ(tree.nodes[2].value->value, 2);
  // The focus action goes through the tree's SetFocus(2), and focusChild then reads FocusedChild
  // back, so both must name the slider.
  root->child(2)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
  EXPECT_EQ(tree.focused, 2);
  EXPECT_EQ(root->focusChild(), root->child(2));
}

// The events themselves need a platform accessibility bridge (AT-SPI): the e2e test hears them.
TEST_F(QtAccessibilityTest, changedChildren_areMadeAnew) {
  // The id is taken before the erase, so the test can show that child 0 becomes a new object and
  // not the old one renamed.
  const QAccessible::Id before = QAccessible::uniqueId(Root()->child(0));
  tree.nodes.erase(tree.nodes.begin());
  window.Accessibility()->Notify(AccessibleChange::Children, -1);
  EXPECT_EQ(Root()->childCount(), 2);
  EXPECT_EQ(Root()->child(0)->text(QAccessible::Name), "PROFILE 3");
  EXPECT_NE(QAccessible::uniqueId(Root()->child(0)), before);
  // Changes of a child that is gone are dropped.
  window.Accessibility()->Notify(AccessibleChange::Name, 5);
  // With the tree removed, the root reports no children at all.
  window.Accessibility()->SetTree(nullptr);
  EXPECT_EQ(Root()->childCount(), 0);
}

TEST_F(QtAccessibilityTest, keys_goToTheSkinFirstAndTheRestToTheDialogKeys) {
  std::vector<NavigationKey> keys;
  std::vector<DialogKey> dialogKeys;
  // The navigation handler returns take. While it is true, every key is consumed and none should
  // reach the dialog handler.
  bool take = true;
  window.SetNavigationKeyHandler([&](NavigationKey k) {
    keys.push_back(k);
    return take;
  });
  window.SetDialogKeyHandler([&](DialogKey k) { dialogKeys.push_back(k); });
  QLineEdit edit(window.Window().Widget());
  window.Show();
  QWidget* frame = window.Window().Widget();
  // The frame must be the active window and the edit must hold focus, or the first Tab would not
  // start from the edit.
  QApplication::setActiveWindow(frame);
  edit.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &edit);
  // Tab from the edit: the skin takes it, and the window takes the keys from the edit.
  QTest::keyClick(&edit, Qt::Key_Tab);
  // The consumed Tab moves Qt's focus from the edit to the frame itself, so the later keys are
  // sent to the frame.
  EXPECT_EQ(QApplication::focusWidget(), frame);
  QTest::keyClick(frame, Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(frame, Qt::Key_Space);
  QTest::keyClick(frame, Qt::Key_Right);
  QTest::keyClick(frame, Qt::Key_Return);
  EXPECT_EQ(keys, (std::vector<NavigationKey>{NavigationKey::Next, NavigationKey::Previous,
                                              NavigationKey::Press, NavigationKey::Right,
                                              NavigationKey::Confirm}));
  EXPECT_TRUE(dialogKeys.empty());
  // Once the handler declines, Escape falls through to the dialog handler as Cancel.
  take = false;
  QTest::keyClick(frame, Qt::Key_Escape);
  EXPECT_EQ(dialogKeys, std::vector<DialogKey>{DialogKey::Cancel});
  // The handlers capture locals of this test, so they are cleared before those locals go out of
  // scope.
  window.SetNavigationKeyHandler({});
  window.SetDialogKeyHandler({});
}

}  // namespace
}  // namespace qv
