#pragma once
// The file dialogs and the plain message box on Qt's standard dialogs.

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <memory>

#include "platform/file_dialogs.h"
#include "platform/message_box.h"

namespace qv {

// "Desc|*.a;*.b|Other|*.c" as Qt name filters: "Desc (*.a *.b)", "Other (*.c)".
[[nodiscard]] QStringList NameFiltersFromWindowsFilter(const std::string& filter);

// What a programs filter shows: folders, files the user may run, and files its patterns name.
[[nodiscard]] bool ShownAsProgram(const QFileInfo& file, const QStringList& patterns);

enum class FileDialogMode { Open, Save };

// A dialog set up for the options, ready to run.
[[nodiscard]] std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogOptions& options,
                                                          FileDialogMode mode, QWidget* parent);

class QtFileDialogs final : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  [[nodiscard]] std::optional<std::string> ChooseOpen(const FileDialogOptions& options) override;
  [[nodiscard]] std::optional<std::string> ChooseSave(const FileDialogOptions& options) override;

 private:
  [[nodiscard]] std::optional<std::string> Run(const FileDialogOptions& options,
                                               FileDialogMode mode);

  QWidget* parent_;
};

class QtMessageBox final : public PlainMessageBox {
 public:
  void Show(const std::string& text) override;
};

}  // namespace qv
