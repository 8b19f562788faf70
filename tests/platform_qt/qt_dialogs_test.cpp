#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "platform/qt/qt_native_edit.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_tray_icon.h"

#include <QTest>

namespace qv {
namespace {

TEST(QtFileDialogs, windows_filters_become_name_filters) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  const Case cases[] = {
      {"Gaming Mouse Profile|*.pro", {"Gaming Mouse Profile (*.pro)"}},
      {"EXE|*.exe", {"EXE (*.exe)"}},
      {"Images|*.bmp;*.jpg|All|*.*", {"Images (*.bmp *.jpg)", "All (*.*)"}},
      {"Dangling", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameFiltersFromWindowsFilter(c.filter), c.expected) << c.filter;
  }
}

// Accepts the modal file dialog that is about to open, after typing `name` when given.
void AcceptNextDialog(const QString& name = {}) {
  QTimer::singleShot(0, [name] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    if (!name.isEmpty()) dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

TEST(QtFileDialogs, open_starts_at_the_given_file_and_save_adds_the_extension) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString existing = folder.filePath("Default1.pro");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QtFileDialogs dialogs;
  const FileDialogOptions options{.defaultExtension = ".pro",
                                  .filter = "Gaming Mouse Profile|*.pro",
                                  .initialFolder = folder.path().toStdString(),
                                  .initialFile = existing.toStdString()};

  AcceptNextDialog();
  EXPECT_EQ(dialogs.ChooseOpen(options), existing.toStdString());

  AcceptNextDialog("exported");
  EXPECT_EQ(dialogs.ChooseSave({.defaultExtension = ".pro",
                                .filter = options.filter,
                                .initialFolder = options.initialFolder,
                                .initialFile = {}}),
            folder.filePath("exported.pro").toStdString());

  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(dialogs.ChooseOpen(options), std::nullopt);
}

TEST(QtMessageBox, shows_the_text_until_closed) {
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  QtMessageBox().Show("No Skin Files!!");
  EXPECT_EQ(shown, "No Skin Files!!");
}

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

TEST(QtTrayIcon, images_need_a_readable_icon_file) {
  QTemporaryDir folder;
  QtTrayIcon tray;
  EXPECT_FALSE(tray.HostAvailable());  // no tray host on the offscreen platform
  EXPECT_EQ(tray.LoadImage(folder.filePath("Icon.ico").toStdString()), std::nullopt);
  QFile junk(folder.filePath("junk.ico"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an icon");
  junk.close();
  EXPECT_EQ(tray.LoadImage(junk.fileName().toStdString()), std::nullopt);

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
  auto& icon = const_cast<QSystemTrayIcon&>(tray.Icon());

  emit icon.activated(QSystemTrayIcon::Trigger);
  emit icon.activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(triggers, 1);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(icon.contextMenu(), menu.Menu());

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
  tray.SetMouseEnabled(false);
  tray.SetMouseEnabled(true);
  EXPECT_EQ(icon.contextMenu(), nullptr);
}

}  // namespace
}  // namespace qv
