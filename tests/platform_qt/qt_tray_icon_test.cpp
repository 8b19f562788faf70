/*
 * Tests QtTrayIcon on the offscreen platform, where no tray host exists. The first test loads
 * images from ICO files and checks that failed loads keep the built-in picture. The second emits
 * activated signals directly on the underlying QSystemTrayIcon, in place of real clicks. It checks
 * that handlers run and the context menu is attached only while SetMouseEnabled is true, and that
 * a destroyed menu is never reattached.
 */
#include "platform/qt/qt_tray_icon.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "platform/qt/qt_popup_menu.h"

namespace qv {
namespace {

TEST(QtTrayIcon, images_need_a_readable_icon_file) {
  QTemporaryDir folder;
  QtTrayIcon tray;
  EXPECT_FALSE(tray.HostAvailable());  // no tray host on the offscreen platform
  // The program's own picture until one is shown, so the slot is never blank, whatever the
  // data folder lacks.
  const QIcon builtIn = tray.Icon().icon();
  ASSERT_FALSE(builtIn.isNull());
  EXPECT_FALSE(builtIn.availableSizes().isEmpty());
  // A path to a file that doesn't exist yields nullopt.
  EXPECT_EQ(tray.LoadImage(folder.filePath("Icon.ico").toStdString()), std::nullopt);
  QFile junk(folder.filePath("junk.ico"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an icon");
  junk.close();
  // A file that exists but holds no icon data also yields nullopt.
  EXPECT_EQ(tray.LoadImage(junk.fileName().toStdString()), std::nullopt);
  // Comparing cache keys shows that neither failed load replaced the built-in icon.
  EXPECT_EQ(tray.Icon().icon().cacheKey(), builtIn.cacheKey()) << "a missing file blanks nothing";

  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  const QString ico = folder.filePath("IconUnplug.ico");
  ASSERT_TRUE(picture.save(ico, "ICO"));
  const auto image = tray.LoadImage(ico.toStdString());
  ASSERT_TRUE(image.has_value());
  tray.ShowImage(*image);
  EXPECT_FALSE(tray.Icon().icon().isNull());
}

TEST(QtTrayIcon, clicks_reach_their_handlers_only_while_enabled) {
  QtTrayIcon tray;
  QtPopupMenu menu;
  tray.SetMenu(&menu);
  int triggers = 0;
  int doubleClicks = 0;
  tray.SetTriggerHandler([&] { ++triggers; });
  tray.SetDoubleClickHandler([&] { ++doubleClicks; });
  // Icon() returns a const reference. Casting the const away lets the test emit activated as a
  // host would.
  auto& icon = const_cast<QSystemTrayIcon&>(tray.Icon());

  emit icon.activated(QSystemTrayIcon::Trigger);
  emit icon.activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(triggers, 1);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(icon.contextMenu(), menu.Menu());

  // Disabling blocks both handlers and detaches the context menu. Re-enabling reattaches the same
  // QMenu.
  tray.SetMouseEnabled(false);
  emit icon.activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(icon.contextMenu(), nullptr);
  tray.SetMouseEnabled(true);
  EXPECT_EQ(icon.contextMenu(), menu.Menu());

  // A menu that goes before the icon leaves nothing dangling.
  auto shortLived = std::make_unique<QtPopupMenu>();
  tray.SetMenu(shortLived.get());
  shortLived.reset();
  // Toggling makes the icon reattach whatever menu it holds. A null context menu afterwards shows
  // it noticed the menu's destruction.
  tray.SetMouseEnabled(false);
  tray.SetMouseEnabled(true);
  EXPECT_EQ(icon.contextMenu(), nullptr);
}

}  // namespace
}  // namespace qv
