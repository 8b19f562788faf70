#include "platform/qt/qt_native_edit.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(QtNativeEdit, limits_typing_centres_and_reports_changes) {
  QWidget owner;
  owner.resize(200, 100);
  QtNativeEdit edit(&owner);
  EXPECT_FALSE(edit.Visible());
  int changes = 0;
  edit.SetChangeHandler([&] { ++changes; });
  edit.SetGeometry({.left = 10, .top = 20, .right = 110, .bottom = 40});
  edit.SetMaxLength(3);
  edit.SetCentered(true);
  edit.SetVisible(true);
  owner.show();

  QTest::keyClicks(edit.Widget(), "25500");
  EXPECT_EQ(edit.Text(), "255");
  EXPECT_EQ(changes, 3);
  edit.SetText("7");
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(edit.Widget()->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(edit.Geometry(), (PixelRect{.left = 10, .top = 20, .right = 110, .bottom = 40}));

  QApplication::setActiveWindow(&owner);
  edit.SetMaxLength(20);
  edit.SetText("Default1");
  edit.Focus(true);
  EXPECT_TRUE(edit.HasFocus());
  EXPECT_EQ(edit.Widget()->selectedText(), "Default1");  // typing replaces the whole name

  edit.SetReadOnly(true);
  QTest::keyClicks(edit.Widget(), "9");
  EXPECT_EQ(edit.Text(), "Default1");

  edit.SetFont("Arial", 8);
  const int small = edit.FontHeight();
  edit.SetFont("Arial", 16);
  EXPECT_GT(edit.FontHeight(), small);
}

}  // namespace
}  // namespace qv
