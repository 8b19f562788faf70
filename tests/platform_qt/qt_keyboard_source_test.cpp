/*
 * Tests QtKeyboardSource without a real X server. Key events are sent to the window's QWindow the
 * way the platform delivers them. The source turns each native scan code into a scan code and
 * flags through the lookup it was built with, passes a KeyStroke to the installed handler, and the
 * handler's answer decides whether the focused edit still gets the key. The fixture shows a window
 * with a focused QLineEdit; flipping `consume` switches between capturing and passing keys on.
 */
#include "platform/qt/qt_keyboard_source.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

constexpr std::uint32_t kXKeyA = 38;  // evdev 30 + 8
constexpr std::uint32_t kXKeyMenu = 135;

class QtKeyboardSourceTest : public ::testing::Test {
 protected:
  QtKeyboardSourceTest() {
    edit = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
  }

  // A key event as the platform delivers it: to the window, which hands it to the focus.
  void Send(QEvent::Type type, std::uint32_t nativeScanCode, bool autoRepeat = false) {
    // Text is given only on a press, so a press that is not consumed types "a" into the edit and a
    // release types nothing.
    QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, nativeScanCode, 0, 0,
                    type == QEvent::KeyPress ? "a" : "", autoRepeat);
    // Sending to the QWindow rather than the widget means the event must travel through the focus
    // hand-off, the path on which a stroke could be reported twice.
    QCoreApplication::sendEvent(window.windowHandle(), &event);
  }

  QWidget window;
  QLineEdit* edit = nullptr;
  std::vector<KeyStroke> strokes;
  bool consume = true;
  // Codes the table does not know map to nullopt; the checks below show such a key is still
  // delivered, with scan code 0.
  QtKeyboardSource source{&window, [](std::uint32_t native) -> std::optional<NativeKey> {
                            if (native == kXKeyA) return NativeKey{0x1E, 0};
                            if (native == 9) return NativeKey{0x20, 0x11};
                            return std::nullopt;
                          }};
  // `consume` is read at each call, so setting it partway through a test changes only the events
  // that follow.
  KeyboardSource::KeyHandler handler = [this](const KeyStroke& s) {
    strokes.push_back(s);
    return consume;
  };
};

TEST_F(QtKeyboardSourceTest, installed_deliversScanCodesAndConsumes) {
  ASSERT_TRUE(source.Install(handler));
  EXPECT_TRUE(source.Installed());
  Send(QEvent::KeyPress, kXKeyA);
  Send(QEvent::KeyRelease, kXKeyA);
  Send(QEvent::KeyPress, 9);
  Send(QEvent::KeyPress, 200);  // not in the table
  ASSERT_EQ(strokes.size(), 4u) << "each event once, where it enters";
  EXPECT_EQ(strokes[0].scanCode, 0x1Eu);
  EXPECT_EQ(strokes[0].flags, 0u);
  // A release keeps the press's scan code and sets 0x80 in the flags.
  EXPECT_EQ(strokes[1].flags, 0x80u);
  EXPECT_EQ(strokes[2].flags, 0x11u);
  EXPECT_EQ(strokes[3].scanCode, 0u);
  EXPECT_EQ(edit->text(), "") << "consumed keys never reach the edit";

  // With the handler declining, the same press reaches the edit and types into it.
  consume = false;
  Send(QEvent::KeyPress, kXKeyA);
  EXPECT_EQ(edit->text(), "a");
}

TEST_F(QtKeyboardSourceTest, autoRepeat_presses_only) {
  ASSERT_TRUE(source.Install(handler));
  Send(QEvent::KeyPress, kXKeyA);
  Send(QEvent::KeyRelease, kXKeyA, true);
  Send(QEvent::KeyPress, kXKeyA, true);
  Send(QEvent::KeyRelease, kXKeyA);
  // The auto-repeated release is dropped, the repeated press is kept with press flags, and the
  // final release still arrives.
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[1].flags, 0u);
  EXPECT_EQ(strokes[2].flags, 0x80u);
}

// The platform asks for the Menu key's context menu first and delivers the key after it.
TEST_F(QtKeyboardSourceTest, menuKey_opensTheContextMenuOnlyWhenNotConsumed) {
  ASSERT_TRUE(source.Install(handler));
  const auto menuKey = [this] {
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5),
                           window.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(window.windowHandle(), &menu);
    Send(QEvent::KeyPress, kXKeyMenu);
    Send(QEvent::KeyRelease, kXKeyMenu);
  };
  menuKey();
  // Press and release of the Menu key reach the handler; the context menu event before them is
  // swallowed as well.
  EXPECT_EQ(strokes.size(), 2u);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a consumed Menu key opens nothing";

  consume = false;
  menuKey();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "the edit's own menu, for a key the capture does not take";
  popup->close();
}

TEST_F(QtKeyboardSourceTest, consumedKeys_triggerNoShortcut) {
  int saves = 0;
  QShortcut save(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
  QObject::connect(&save, &QShortcut::activated, [&] { ++saves; });
  ASSERT_TRUE(source.Install(handler));
  QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 0);
  // keyClick with a modifier sends Ctrl down, S down, S up, Ctrl up, hence four strokes.
  EXPECT_EQ(strokes.size(), 4u) << "Ctrl and S, pressed and released, reached the capture";

  source.Remove();
  QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 1) << "without the capture the shortcut works";
}

TEST_F(QtKeyboardSourceTest, removed_deliversNothing) {
  ASSERT_TRUE(source.Install(handler));
  source.Remove();
  EXPECT_FALSE(source.Installed());
  // After Remove both the capture and the grab are reported off, and keys go straight to the edit
  // again.
  EXPECT_FALSE(source.Grabbing());
  Send(QEvent::KeyPress, kXKeyA);
  EXPECT_TRUE(strokes.empty());
  EXPECT_EQ(edit->text(), "a");
}

}  // namespace
}  // namespace qv
