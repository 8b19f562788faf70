#include "platform/qt/qt_keyboard_source.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

constexpr std::uint32_t kXKeyA = 38;  // evdev 30 + 8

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
    QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, nativeScanCode, 0, 0,
                    type == QEvent::KeyPress ? "a" : "", autoRepeat);
    QCoreApplication::sendEvent(window.windowHandle(), &event);
  }

  QWidget window;
  QLineEdit* edit = nullptr;
  std::vector<KeyStroke> strokes;
  bool consume = true;
  QtKeyboardSource source{&window, [](std::uint32_t native) -> std::optional<NativeKey> {
                            if (native == kXKeyA) return NativeKey{0x1E, 0};
                            if (native == 9) return NativeKey{0x20, 0x11};
                            return std::nullopt;
                          }};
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
  EXPECT_EQ(strokes[1].flags, 0x80u);
  EXPECT_EQ(strokes[2].flags, 0x11u);
  EXPECT_EQ(strokes[3].scanCode, 0u);
  EXPECT_EQ(edit->text(), "") << "consumed keys never reach the edit";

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
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[1].flags, 0u);
  EXPECT_EQ(strokes[2].flags, 0x80u);
}

TEST_F(QtKeyboardSourceTest, removed_deliversNothing) {
  ASSERT_TRUE(source.Install(handler));
  source.Remove();
  EXPECT_FALSE(source.Installed());
  EXPECT_FALSE(source.Grabbing());
  Send(QEvent::KeyPress, kXKeyA);
  EXPECT_TRUE(strokes.empty());
  EXPECT_EQ(edit->text(), "a");
}

}  // namespace
}  // namespace qv
