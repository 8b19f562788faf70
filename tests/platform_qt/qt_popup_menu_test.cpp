/*
 * Tests QtPopupMenu, which builds a QMenu from entries known by integer ids, with sub-menus and
 * separators hung under kMenuRoot or a sub-menu's id. A measure callback per entry can replace the
 * size Qt proposes for it. Popup blocks until the menu closes, calls the chosen handler and
 * returns the chosen id, or nullopt when dismissed. Because Popup blocks, the tests act on the
 * open menu from a zero-delay QTimer, which fires once the menu's own loop runs.
 */
#include "platform/qt/qt_popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

// What the main window gives owner-drawn entries under a skin control 120 pixels wide.
constexpr int kItemWidth = 120 - 1 - 18;
constexpr int kItemHeight = 19;

// Keeps Qt's width unless it is below 101 pixels (120 - 1 - 18) and always sets the height to 19.
MenuItemSize UnderControl(int /*id*/, MenuItemSize proposed) {
  return {.width = std::max(proposed.width, kItemWidth), .height = kItemHeight};
}

TEST(QtPopupMenu, measured_entries_take_the_measured_size_and_separators_keep_theirs) {
  QtPopupMenu menu;
  std::vector<int> measured;
  const auto recording = [&](int id, MenuItemSize proposed) {
    measured.push_back(id);
    return UnderControl(id, proposed);
  };
  const int copy = menu.AddEntry(kMenuRoot, "Copy");
  const int line = menu.AddSeparator(kMenuRoot);
  const int media = menu.AddSubMenu(kMenuRoot, "Multimedia");
  const int mute = menu.AddEntry(media, "Mute");
  const int plain = menu.AddEntry(kMenuRoot, "Plain");
  // The separator gets a measure too, yet the checks show it is never called for it; "Plain" gets
  // none and keeps Qt's size.
  for (int id : {copy, line, media, mute}) menu.SetMeasure(id, recording);

  menu.Menu()->adjustSize();
  for (int id : {copy, media}) {
    const QRect geometry = menu.Menu()->actionGeometry(menu.Action(id));
    EXPECT_EQ(geometry.height(), kItemHeight) << id;
    EXPECT_GE(geometry.width(), kItemWidth) << id;
  }
  EXPECT_NE(menu.Menu()->actionGeometry(menu.Action(plain)).height(), 0);
  EXPECT_EQ(std::count(measured.begin(), measured.end(), line), 0);
  EXPECT_GT(std::count(measured.begin(), measured.end(), copy), 0);

  // A sub-menu is the menu of its entry's action; its entries are measured in the same way.
  QMenu* sub = menu.Action(media)->menu();
  ASSERT_NE(sub, nullptr);
  sub->adjustSize();
  EXPECT_EQ(sub->actionGeometry(menu.Action(mute)).height(), kItemHeight);
}

// Each opening measures anew: a menu opened first under a narrow control and then under a wide
// one (and the other way round) is as wide as each control asks.
TEST(QtPopupMenu, measured_widths_follow_each_opening_in_either_order) {
  QtPopupMenu menu;
  int itemWidth = 0;
  // itemWidth is captured by reference, so the callback reads whatever width the current opening
  // set.
  const auto underControl = [&itemWidth](int, MenuItemSize proposed) {
    return MenuItemSize{.width = std::max(proposed.width, itemWidth), .height = kItemHeight};
  };
  const int copy = menu.AddEntry(kMenuRoot, "Copy");
  const int media = menu.AddSubMenu(kMenuRoot, "Multimedia");
  const int mute = menu.AddEntry(media, "Mute");
  for (int id : {copy, media, mute}) menu.SetMeasure(id, underControl);
  const auto openedWidth = [&](int width) {
    itemWidth = width;
    int seen = 0;
    // Runs while Popup is showing: it reads the laid-out width, then Escape closes the menu, so
    // Popup returns nullopt.
    QTimer::singleShot(0, [&] {
      seen = menu.Menu()->actionGeometry(menu.Action(copy)).width();
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(menu.Popup(10, 10), std::nullopt);
    QMenu* sub = menu.Action(media)->menu();
    sub->adjustSize();
    EXPECT_EQ(sub->actionGeometry(menu.Action(mute)).width(), width) << "the sub-menu too";
    return seen;
  };
  // A narrow control, and Btn2 of the default skin (240 pixels).
  for (const auto& [first, second] : {std::pair{160, 221}, std::pair{221, 160}}) {
    // Running both orders shows the width neither sticks at the larger value nor at the one first
    // measured.
    EXPECT_EQ(openedWidth(first), first);
    EXPECT_EQ(openedWidth(second), second);
  }
}

TEST(QtPopupMenu, only_the_left_button_chooses) {
  QtPopupMenu menu;
  const int config = menu.AddEntry(kMenuRoot, "Control panel");
  (void)menu.AddEntry(kMenuRoot, "Exit");
  std::vector<int> chosen;
  menu.SetChosenHandler([&](int id) { chosen.push_back(id); });
  bool openAfterRight = false;
  QTimer::singleShot(0, [&] {
    QMenu* shown = menu.Menu();
    const QPoint entry = shown->actionGeometry(menu.Action(config)).center();
    QTest::mouseClick(shown, Qt::RightButton, {}, entry);
    QTest::mouseClick(shown, Qt::MiddleButton, {}, entry);
    // Checked before the left click: a right or middle click must leave the menu open with nothing
    // chosen.
    openAfterRight = shown->isVisible() && chosen.empty();
    QTest::mouseClick(shown, Qt::LeftButton, {}, entry);
  });
  // The left click chooses the entry and closes the menu, and Popup returns its id.
  EXPECT_EQ(menu.Popup(10, 10), config);
  EXPECT_TRUE(openAfterRight) << "a right or middle click on an entry does nothing";
  EXPECT_EQ(chosen, std::vector<int>{config});
}

TEST(QtPopupMenu, hidden_entries_take_no_room) {
  QtPopupMenu menu;
  const int first = menu.AddEntry(kMenuRoot, "Config");
  const int hidden = menu.AddEntry(kMenuRoot, "Macro Manager");
  const int last = menu.AddEntry(kMenuRoot, "Exit");
  for (int id : {first, hidden, last}) menu.SetMeasure(id, UnderControl);
  // A hidden entry stays in the menu but gets an empty rectangle.
  menu.SetVisible(hidden, false);
  menu.Menu()->adjustSize();

  EXPECT_TRUE(menu.Menu()->actionGeometry(menu.Action(hidden)).isEmpty());
  const QRect top = menu.Menu()->actionGeometry(menu.Action(first));
  // QRect's bottom is inclusive, so top() equal to bottom()+1 means no gap where the hidden entry
  // sits.
  EXPECT_EQ(menu.Menu()->actionGeometry(menu.Action(last)).top(), top.bottom() + 1);
}

TEST(QtPopupMenu, popup_returns_the_chosen_entry_after_its_handler_and_none_when_dismissed) {
  QtPopupMenu menu;
  const int config = menu.AddEntry(kMenuRoot, "Config");
  const int disabled = menu.AddEntry(kMenuRoot, "Disabled");
  const int exitEntry = menu.AddEntry(kMenuRoot, "Exit");
  menu.SetEnabled(disabled, false);
  menu.SetChecked(config, true);
  std::vector<int> chosen;
  menu.SetChosenHandler([&](int id) { chosen.push_back(id); });

  // Down from the first entry skips the disabled one.
  QTimer::singleShot(0, [] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  EXPECT_EQ(menu.Popup(10, 10), exitEntry);
  // The chosen handler has already run by the time Popup returns.
  EXPECT_EQ(chosen, std::vector<int>{exitEntry});
  // Choosing another entry leaves Config's check mark in place.
  EXPECT_TRUE(menu.Action(config)->isChecked());

  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); });
  EXPECT_EQ(menu.Popup(10, 10), std::nullopt);
  // A dismissed menu does not call the chosen handler.
  EXPECT_EQ(chosen.size(), 1u);
}

TEST(QtPopupMenu, clear_removes_entries_and_sub_menus) {
  QtPopupMenu menu;
  const int sub = menu.AddSubMenu(kMenuRoot, "Windows");
  // AddEntry returns a positive id on success; 0 means failure, as the call after Clear shows.
  ASSERT_GT(menu.AddEntry(sub, "Run"), 0);
  menu.Clear();
  EXPECT_TRUE(menu.Menu()->actions().isEmpty());
  EXPECT_EQ(menu.Action(sub), nullptr);
  // Ids from before Clear are no longer valid parents.
  EXPECT_EQ(menu.AddEntry(sub, "Orphan"), 0);  // the sub-menu is gone
  // Clear also deletes the sub-menu's QMenu, which was a child of the root menu.
  EXPECT_TRUE(menu.Menu()->findChildren<QMenu*>().isEmpty());
}

}  // namespace
}  // namespace qv
