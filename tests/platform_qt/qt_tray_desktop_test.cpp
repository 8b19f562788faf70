/*
 * Tests run on a real desktop session with a tray host. Before each test the fixture saves a blue
 * ICO file, loads it into the tray icon, attaches a one-entry menu and records each trigger and
 * double-click handler call. It then shows the icon, waits until the host has docked it and moves
 * the real pointer onto the icon's centre. The tests drive real clicks with xdotool and poll the
 * Qt event loop with WaitFor until the expected events or the menu appear. The last test reads the
 * primary button state straight from the display server, with no event arriving.
 */
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/qt_cursor.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_tray_icon.h"
#include "qt_desktop_fixture.h"
#include "support/needs.h"

namespace qv {
namespace {

// A non-zero exit status fails the test. The assertion sits in a helper, so it returns only from
// this function and the caller carries on.
void Xdotool(const QStringList& args) {
  ASSERT_EQ(QProcess::execute("xdotool", args), 0);
}

using test::WaitFor;

class QtTrayOnDesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a ready desktop, the missing-desktop reason goes to QV_NEEDS and the real tray is
    // never touched.
    if (!test::desktopReady) QV_NEEDS(test::desktopMissing);
    QImage picture(22, 22, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // The picture goes through a file on disk because LoadImage takes a path. A failed save stops
    // SetUp.
    ASSERT_TRUE(picture.save(folder_.filePath("Icon.ico"), "ICO"));
    const auto image = tray_.LoadImage(folder_.filePath("Icon.ico").toStdString());
    ASSERT_TRUE(image.has_value());
    tray_.ShowImage(*image);
    tray_.SetHint("Ostravel PERIDOX Mouse Wireless");
    entry_ = menu_.AddEntry(kMenuRoot, "Control panel");
    tray_.SetMenu(&menu_);
    tray_.SetTriggerHandler([this] { events_.push_back("trigger"); });
    tray_.SetDoubleClickHandler([this] { events_.push_back("double"); });
    tray_.SetVisible(true);
    // Clicks aim at the icon's geometry, so it has to settle first. Otherwise the pointer could
    // land where the icon was before the panel moved it.
    ASSERT_TRUE(WaitUntilDocked());
    const QPoint centre = tray_.Icon().geometry().center();
    // The pointer is placed once here. Later clicks given without a position land on the icon's
    // centre.
    Xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
  }

  // The icon is docked once the host moved it into its panel at the screen's right edge and
  // the panel stopped resizing.
  bool WaitUntilDocked() {
    QRect last;
    int stable = 0;
    auto poll = loop_.CreateTimer();
    poll->SetInterval(20);
    poll->SetHandler([&] {
      const QRect now = tray_.Icon().geometry();
      // Counts consecutive polls that see the same rectangle to the right of x 400; any change
      // resets the count to 0. With a 20 ms interval, ten equal readings mean about 200 ms without
      // movement, and the whole wait gives up after 5000 ms.
      stable = now == last && now.x() > 400 ? stable + 1 : 0;
      last = now;
    });
    poll->Start();
    return WaitFor(loop_, 5000, [&] { return stable >= 10; });
  }

  QTemporaryDir folder_;
  QtEventLoop loop_;
  QtTrayIcon tray_;
  QtPopupMenu menu_;
  // The id that AddEntry returned, used to find the item's action and to check which choice was
  // delivered.
  int entry_ = 0;
  // Handler calls in the order they ran.
  std::vector<std::string> events_;
};

TEST_F(QtTrayOnDesktopTest, double_click_arrives_as_trigger_then_double_click) {
  EXPECT_TRUE(tray_.HostAvailable());
  // Two left clicks 80 ms apart. The test expects Qt to report a Trigger for the first click and
  // then a DoubleClick.
  Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_TRUE(WaitFor(loop_, 3000, [this] { return events_.size() >= 2; }));
  EXPECT_EQ(events_, (std::vector<std::string>{"trigger", "double"}));
}

TEST_F(QtTrayOnDesktopTest, context_click_opens_the_menu_and_the_choice_is_delivered) {
  std::vector<int> chosen;
  menu_.SetChosenHandler([&](int id) { chosen.push_back(id); });
  Xdotool({"click", "3"});
  ASSERT_TRUE(WaitFor(loop_, 3000, [this] { return menu_.Menu()->isVisible(); }));
  // The item's centre is mapped to screen coordinates so xdotool can move there and click.
  const QPoint item =
      menu_.Menu()->mapToGlobal(menu_.Menu()->actionGeometry(menu_.Action(entry_)).center());
  Xdotool({"mousemove", QString::number(item.x()), QString::number(item.y()), "click", "1"});
  ASSERT_TRUE(WaitFor(loop_, 3000, [&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, std::vector<int>{entry_});
}

TEST_F(QtTrayOnDesktopTest, disabled_icon_ignores_clicks) {
  tray_.SetMouseEnabled(false);
  Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  Xdotool({"click", "3"});
  // WaitFor returning false after 500 ms, with no event and no menu, is the pass.
  EXPECT_FALSE(
      WaitFor(loop_, 500, [this] { return !events_.empty() || menu_.Menu()->isVisible(); }));
}

TEST(QtCursorOnDesktop, primary_button_is_read_from_the_server) {
  if (!test::desktopReady) QV_NEEDS(test::desktopMissing);
  QtCursor cursor;
  // Over the bare root window: no event of this press ever reaches us.
  Xdotool({"mousemove", "300", "300", "mousedown", "1"});
  EXPECT_TRUE(cursor.PrimaryButtonDown());
  EXPECT_EQ(cursor.Position(), (PixelPoint{.x = 300, .y = 300}));
  Xdotool({"mouseup", "1"});
  // Released through xdotool, so again only a query to the server can see the change.
  EXPECT_FALSE(cursor.PrimaryButtonDown());
}

}  // namespace
}  // namespace qv
