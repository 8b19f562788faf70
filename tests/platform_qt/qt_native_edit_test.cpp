/*
 * Tests QtNativeEdit, which wraps a QLineEdit inside an owner widget. Settings made while the edit
 * is hidden are kept and handed to the line edit, which is created only when the edit is first
 * made visible. The change handler runs once for each actual change of the text, including
 * SetText. Read-only mode keeps both typing and input-method text out, and a character filter
 * rejects typed and inserted characters.
 */
#include "platform/qt/qt_native_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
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
  // A maximum length of 3 cuts "25500" to "255"; the two extra clicks change nothing, so the
  // handler ran three times.
  EXPECT_EQ(edit.Text(), "255");
  EXPECT_EQ(changes, 3);
  edit.SetText("7");
  // SetText counts as a change too, bringing the count to four.
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(edit.Widget()->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(edit.Geometry(), (PixelRect{.left = 10, .top = 20, .right = 110, .bottom = 40}));

  // The owner must be the active window before Focus can take focus; taking it selects all the
  // text.
  QApplication::setActiveWindow(&owner);
  edit.SetMaxLength(20);
  edit.SetText("Default1");
  edit.Focus(true);
  EXPECT_TRUE(edit.HasFocus());
  EXPECT_EQ(edit.Widget()->selectedText(), "Default1");  // typing replaces the whole name

  edit.SetReadOnly(true);
  QTest::keyClicks(edit.Widget(), "9");
  // Read-only mode ignores keys, so the "9" is not typed.
  EXPECT_EQ(edit.Text(), "Default1");

  edit.SetFont("Arial", 8);
  const int small = edit.FontHeight();
  edit.SetFont("Arial", 16);
  // FontHeight follows the point size, growing from 8 to 16.
  EXPECT_GT(edit.FontHeight(), small);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Composed text (a dead key's accent) comes as input-method text; a read-only edit takes none
// and does not ask for the input method, which would otherwise swallow dead keys.
TEST(QtNativeEdit, readOnly_keepsOutTheInputMethod) {
  QWidget owner;
  QtNativeEdit edit(&owner);
  edit.SetVisible(true);
  owner.show();
  edit.SetText("F3");
  const auto imEnabled = [&edit] {
    // ImEnabled is the query Qt makes before it routes input-method text to a widget.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(edit.Widget(), &query);
    return query.value(Qt::ImEnabled).toBool();
  };
  const auto compose = [&edit] {
    QInputMethodEvent commit;
    commit.setCommitString("^");
    QCoreApplication::sendEvent(edit.Widget(), &commit);
  };
  edit.SetReadOnly(true);
  EXPECT_FALSE(imEnabled());
  compose();
  EXPECT_EQ(edit.Text(), "F3");

  edit.SetReadOnly(false);
  EXPECT_TRUE(imEnabled());
  compose();
  // Once editable again, the same commit string is appended.
  EXPECT_EQ(edit.Text(), "F3^");
}

TEST(QtNativeEdit, characterFilter_dropsTypedAndPastedCharacters) {
  QWidget owner;
  QtNativeEdit edit(&owner);
  edit.SetVisible(true);
  owner.show();
  // The filter is called for each character; returning false rejects it.
  edit.SetCharacterFilter([](char32_t ch) { return ch >= U'0' && ch <= U'9'; });
  QTest::keyClicks(edit.Widget(), "1a2-");
  EXPECT_EQ(edit.Text(), "12");
  edit.Widget()->insert("x9");  // as a paste arrives
  // The inserted "x9" leaves the text at "12": its digit does not get in either.
  EXPECT_EQ(edit.Text(), "12");
  // An empty function removes the filter, so letters are accepted again.
  edit.SetCharacterFilter({});
  QTest::keyClicks(edit.Widget(), "b");
  EXPECT_EQ(edit.Text(), "12b");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(QtNativeEdit, lineEdit_isMadeWhenFirstShownWithWhatWasSetBefore) {
  // Making a QLineEdit loads the font database: an edit of a dialog never opened costs nothing.
  QWidget owner;
  QtNativeEdit edit(&owner);
  edit.SetMaxLength(4);
  edit.SetCentered(true);
  edit.SetReadOnly(true);
  edit.SetVisible(false);
  EXPECT_FALSE(edit.Visible());
  EXPECT_FALSE(edit.HasFocus());
  // Setting properties, even SetVisible(false), creates no QLineEdit.
  EXPECT_TRUE(owner.findChildren<QLineEdit*>().isEmpty());

  edit.SetVisible(true);
  ASSERT_EQ(owner.findChildren<QLineEdit*>().size(), 1);
  EXPECT_EQ(edit.Widget()->maxLength(), 4);
  EXPECT_TRUE(edit.Widget()->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(edit.Widget()->isReadOnly());
  // The line edit created on showing is also made without a frame.
  EXPECT_FALSE(edit.Widget()->hasFrame());
}

}  // namespace
}  // namespace qv
