#include "platform/qt/qt_dialogs.h"

#include <QMessageBox>

namespace qv {

QStringList NameFiltersFromWindowsFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(u'|');
  QStringList filters;
  // An odd last part has no patterns and is left out, as Windows does.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogOptions& options, FileDialogMode mode,
                                            QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  if (mode == FileDialogMode::Open) {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
  } else {
    // Replacing an existing file is confirmed by the dialog itself.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
  }
  const QStringList filters = NameFiltersFromWindowsFilter(options.filter);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  QString suffix = QString::fromStdString(options.defaultExtension);
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  dialog->setDefaultSuffix(suffix);
  if (!options.initialFolder.empty()) {
    dialog->setDirectory(QString::fromStdString(options.initialFolder));
  }
  if (!options.initialFile.empty()) dialog->selectFile(QString::fromStdString(options.initialFile));
  return dialog;
}

std::optional<std::string> QtFileDialogs::ChooseOpen(const FileDialogOptions& options) {
  return Run(options, FileDialogMode::Open);
}

std::optional<std::string> QtFileDialogs::ChooseSave(const FileDialogOptions& options) {
  return Run(options, FileDialogMode::Save);
}

std::optional<std::string> QtFileDialogs::Run(const FileDialogOptions& options,
                                              FileDialogMode mode) {
  const auto dialog = MakeFileDialog(options, mode, parent_);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front().toStdString();
}

void QtMessageBox::Show(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace qv
