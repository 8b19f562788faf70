// The keyboard source on a real X server: keys typed through the XTEST extension arrive as the
// key tables' scan codes, the window takes the keyboard grab once it is on the screen, and
// gives it back when the capture is removed.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/linux/evdev_scan_codes.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_keyboard_source.h"
#include "platform/qt/qt_native_edit.h"
#include "qt_desktop_fixture.h"
#include "support/needs.h"

namespace qv {
namespace {

using test::WaitFor;

std::optional<NativeKey> FromXKeycode(std::uint32_t keycode) {
  const auto key = ScanCodeFromXKeycode(keycode);
  if (!key) return std::nullopt;
  return NativeKey{key->scanCode, key->flags};
}

TEST(QtKeyCaptureOnDesktop, xKeysArriveAsScanCodesUnderTheGrab) {
  if (!test::desktopReady) QV_NEEDS(test::desktopMissing);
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

// A French layout's dead circumflex (the key right of P) and the Menu key, typed into a
// read-only key field while the capture consumes: both arrive as keys, the field stays as it
// was and no context menu opens.
TEST(QtKeyCaptureOnDesktop, deadKeyAndMenuKeyAreCapturedAndReachNothingElse) {
  if (!test::desktopReady) QV_NEEDS(test::desktopMissing);
  if (std::system("command -v setxkbmap >/dev/null 2>&1") != 0) QV_NEEDS("no setxkbmap");
  QtEventLoop loop;
  QWidget window;
  window.resize(200, 80);
  QtNativeEdit field(&window);
  field.SetReadOnly(true);
  field.SetVisible(true);
  field.SetText("F3");
  QtKeyboardSource source(&window, FromXKeycode);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> strokes;
  ASSERT_TRUE(source.Install([&](const KeyStroke& s) {
    strokes.emplace_back(s.scanCode, s.flags);
    return true;
  }));
  window.show();
  ASSERT_TRUE(WaitFor(loop, 5000, [&] { return source.Grabbing(); }));
  // Active with the field focused, as the dialog is: the input method then looks at the field.
  window.activateWindow();
  ASSERT_TRUE(WaitFor(loop, 3000, [&] { return window.isActiveWindow(); }));
  field.Focus(false);
  ASSERT_EQ(QProcess::execute("setxkbmap", {"fr"}), 0);

  ASSERT_EQ(QProcess::execute("xdotool", {"key", "--delay", "80", "34", "34", "34", "135"}), 0);
  const bool arrived = WaitFor(loop, 3000, [&] { return strokes.size() >= 8; });
  (void)QProcess::execute("setxkbmap", {"us"});
  ASSERT_TRUE(arrived);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0x1A, 0x00}, {0x1A, 0x80}, {0x1A, 0x00}, {0x1A, 0x80},
      {0x1A, 0x00}, {0x1A, 0x80}, {0x5D, 0x01}, {0x5D, 0x81}};
  EXPECT_EQ(strokes, expected);
  EXPECT_EQ(field.Text(), "F3") << "nothing typed or composed enters the field";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the Menu key opened no menu";
}

}  // namespace
}  // namespace qv
