// The keyboard source on a real X server: keys typed through the XTEST extension arrive as the
// key tables' scan codes, the window takes the keyboard grab once it is on the screen, and
// gives it back when the capture is removed.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/evdev_scan_codes.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_keyboard_source.h"
#include "qt_desktop_fixture.h"

namespace qv {
namespace {

using test::WaitFor;

std::optional<NativeKey> FromXKeycode(std::uint32_t keycode) {
  const auto key = ScanCodeFromXKeycode(keycode);
  if (!key) return std::nullopt;
  return NativeKey{key->scanCode, key->flags};
}

TEST(QtKeyCaptureOnDesktop, xKeysArriveAsScanCodesUnderTheGrab) {
  if (!test::desktopReady) GTEST_SKIP() << "no X server";
  QtEventLoop loop;
  QWidget window;
  window.resize(200, 80);
  auto* edit = new QLineEdit(&window);
  QtKeyboardSource source(&window, FromXKeycode);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> strokes;
  ASSERT_TRUE(source.Install([&](const KeyStroke& s) {
    strokes.emplace_back(s.scanCode, s.flags);
    return true;
  }));
  // Capture may start before the window is on the screen; the grab follows when it is.
  window.show();
  ASSERT_TRUE(WaitFor(loop, 5000, [&] { return source.Grabbing(); }));
  edit->setFocus();

  // A, right Ctrl, the Up arrow and Mute, by keycode (evdev + 8).
  ASSERT_EQ(QProcess::execute("xdotool", {"key", "--delay", "50", "38", "105", "111", "121"}), 0);
  ASSERT_TRUE(WaitFor(loop, 3000, [&] { return strokes.size() >= 8; }));
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0x1E, 0x00}, {0x1E, 0x80}, {0x1D, 0x01}, {0x1D, 0x81},
      {0x48, 0x01}, {0x48, 0x81}, {0x20, 0x11}, {0x20, 0x91}};
  EXPECT_EQ(strokes, expected);
  EXPECT_EQ(edit->text(), "") << "consumed keys never reach the edit";

  source.Remove();
  EXPECT_FALSE(source.Grabbing());
}

}  // namespace
}  // namespace qv
