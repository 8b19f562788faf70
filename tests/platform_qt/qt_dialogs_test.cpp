/*
 * Tests the Qt file dialogs and message box. It checks how Windows filter strings become Qt name
 * filters and which files the programs filter shows, and it runs real modal dialogs. Each modal
 * test queues a zero-delay timer before opening the dialog; the timer fires inside the dialog's
 * own event loop, finds the dialog as the active modal widget and accepts, types into or closes
 * it.
 */
#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(QtFileDialogs, windows_filters_become_name_filters) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  // Each name|patterns pair becomes "name (patterns)" with ';' turned into spaces.
  // "Images|*.bmp;*.jpg|All|*.*" gives two filters, while a name with no pattern part, or empty
  // text, gives none.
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

TEST(QtFileDialogs, programs_filter_shows_folders_runnable_files_and_named_ones) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto make = [&folder](const QString& name, bool executable) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The user execute bit is what lets "game" count as runnable with no extension.
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeUser);
    return QFileInfo(file.fileName());
  };
  const struct {
    QFileInfo file;
    bool shown;
  } cases[] = {
      {make("game", true), true},         {make("Game.EXE", false), true},
      {make("readme.txt", false), false}, {make("data.pak", false), false},
      {QFileInfo(folder.path()), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownAsProgram(c.file, {"*.exe"}), c.shown) << c.file.fileName().toStdString();
  }

  const auto dialog = MakeFileDialog({.defaultExtension = ".exe",
                                      .filter = "Programs|*.exe|All files|*",
                                      .initialFolder = folder.path().toStdString(),
                                      .initialFile = {},
                                      .executablesInFirstFilter = true},
                                     FileDialogMode::Open, nullptr);
  // With executablesInFirstFilter the first filter's pattern becomes * and a proxy model chooses
  // what is shown; the name "Programs" stays.
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"Programs (*)", "All files (*)"}));
  EXPECT_NE(dialog->proxyModel(), nullptr);
  const auto plain = MakeFileDialog(
      {.defaultExtension = ".exe", .filter = "EXE|*.exe", .initialFolder = {}, .initialFile = {}},
      FileDialogMode::Open, nullptr);
  // Without that option no proxy model is installed.
  EXPECT_EQ(plain->proxyModel(), nullptr);
}

// Accepts the modal file dialog that is about to open, after typing `name` when given.
void AcceptNextDialog(const QString& name = {}) {
  QTimer::singleShot(0, [name] {
    // An ASSERT failure here only returns from the lambda, and the dialog is then left open.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The name field is looked up by its object name and filled before accepting.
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
  // With nothing typed, accepting returns the preselected initialFile.
  EXPECT_EQ(dialogs.ChooseOpen(options), existing.toStdString());

  // The typed "exported" has no extension, so ChooseSave must add ".pro".
  AcceptNextDialog("exported");
  EXPECT_EQ(dialogs.ChooseSave({.defaultExtension = ".pro",
                                .filter = options.filter,
                                .initialFolder = options.initialFolder,
                                .initialFile = {}}),
            folder.filePath("exported.pro").toStdString());

  // Closing the dialog without accepting makes ChooseOpen give nullopt.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(dialogs.ChooseOpen(options), std::nullopt);
}

TEST(QtMessageBox, shows_the_text_until_closed) {
  QString shown;
  // The timer reads the box's text and clicks Ok, which is what lets Show return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  QtMessageBox().Show("No Skin Files!!");
  EXPECT_EQ(shown, "No Skin Files!!");
}

}  // namespace
}  // namespace qv
