#pragma once
// The platform's dialogs that choose a file to open or to save.

#include <optional>
#include <string>

namespace qv {

struct FileDialogOptions {
  // Added to a typed name without one, with its dot: ".pro".
  std::string defaultExtension;
  // Pairs of description and patterns, all separated by '|': "Gaming Mouse Profile|*.pro".
  // Several patterns of one pair are separated by ';'.
  std::string filter;
  std::string initialFolder;
  // Preselected file; a full path also sets the folder.
  std::string initialFile;
  // The first filter also shows the files the user may run, whatever their name: programs are
  // told by their execute permission, not by an extension.
  bool executablesInFirstFilter = false;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The chosen file, which exists; none when cancelled.
  [[nodiscard]] virtual std::optional<std::string> ChooseOpen(const FileDialogOptions& options) = 0;
  // The chosen file; an existing one only after the user agreed to replace it. None when
  // cancelled.
  [[nodiscard]] virtual std::optional<std::string> ChooseSave(const FileDialogOptions& options) = 0;
};

}  // namespace qv
