/*
 * Builds Qt file dialogs from options whose filters use the Windows "Desc|patterns|..." form, and
 * shows plain message boxes. MakeFileDialog converts the filter string into Qt name filters. When
 * the first filter should list programs, FilterPrograms switches to Qt's own dialog and installs a
 * proxy model that keeps folders, executables and pattern matches while that filter is chosen. Run
 * shows the dialog modally and returns the first selected path, or nothing when the dialog is not
 * accepted.
 */
#include "platform/qt/qt_dialogs.h"

#include <QDir>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>

namespace qv {
namespace {

// Narrows the file list to programs while the first filter is chosen. Name filters cannot say
// "has the execute bit", so that filter lists every name and this model picks the programs.
class ProgramsFilter final : public QSortFilterProxyModel {
 public:
  // Starts active because the first filter, the programs one, is the one initially selected.
  ProgramsFilter(QStringList patterns, QObject* parent)
      : QSortFilterProxyModel(parent), patterns_(std::move(patterns)) {}

  void SetActive(bool active) {
    active_ = active;
    // Makes the view run filterAcceptsRow again for every row.
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (!active_) return true;
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Inactive, or over a model that is not a file system model, every row passes and the name
    // filters alone decide.
    if (files == nullptr) return true;
    return ShownAsProgram(files->fileInfo(files->index(row, 0, parent)), patterns_);
  }

 private:
  QStringList patterns_;
  bool active_ = true;
};

// For example, "Programs|*.sh;*.py|All|*" gives the filters "Programs (*)" and "All (*)", with
// *.sh and *.py kept as the proxy's patterns.
void FilterPrograms(QFileDialog& dialog, const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(u'|');
  if (parts.size() < 2) return;
  const QStringList patterns = parts[1].split(u';', Qt::SkipEmptyParts);
  QStringList filters = NameFiltersFromWindowsFilter(filter);
  const QString programs = parts[0] + QStringLiteral(" (*)");
  filters[0] = programs;
  // The proxy model needs Qt's own dialog; the "(*)" would only confuse the user.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  // Parented to the dialog, which deletes it.
  auto* proxy = new ProgramsFilter(patterns, &dialog);
  dialog.setProxyModel(proxy);
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, proxy,
      [proxy, programs](const QString& chosen) { proxy->SetActive(chosen == programs); });
}

}  // namespace

bool ShownAsProgram(const QFileInfo& file, const QStringList& patterns) {
  // Folders always pass so the user can still move between them; patterns are matched against the
  // file name only.
  if (file.isDir()) return true;
  if (file.isFile() && file.isExecutable()) return true;
  return QDir::match(patterns, file.fileName());
}

QStringList NameFiltersFromWindowsFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(u'|');
  QStringList filters;
  // An odd last part has no patterns and is left out, as Windows does.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // For example, "Text|*.txt;*.md|Logs| *.log |Odd" gives "Text (*.txt *.md)" and "Logs
    // (*.log)", and drops "Odd".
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
  if (options.executablesInFirstFilter && !filters.isEmpty()) {
    FilterPrograms(*dialog, options.filter);
  } else if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
  }
  QString suffix = QString::fromStdString(options.defaultExtension);
  // For example, ".txt" becomes "txt"; an empty extension sets no default suffix.
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  dialog->setDefaultSuffix(suffix);
  if (!options.initialFolder.empty()) {
    dialog->setDirectory(QString::fromStdString(options.initialFolder));
  }
  // Preselects the name, so a save dialog opens with it already filled in.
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
  // Cancelling or closing gives nullopt; the dialog is destroyed on return either way.
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // Both file modes set above allow one file only, so the first entry is the choice.
  return chosen.front().toStdString();
}

void QtMessageBox::Show(const std::string& text) {
  // No icon, no title and only an OK button; the call blocks until the box is closed.
  QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace qv
