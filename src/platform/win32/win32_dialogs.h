#pragma once
// The system's own dialogs and the shell: the plain message box, the open and save dialogs and
// web addresses handed to the user's browser.

#include <string>

#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "platform/shell.h"

namespace qv::win32 {

class Win32MessageBox final : public PlainMessageBox {
 public:
  void Show(const std::string& text) override;
};

class Win32FileDialogs final : public FileDialogs {
 public:
  // `owner` (HWND) is disabled while a dialog is open; null for none.
  explicit Win32FileDialogs(void* owner) : owner_(owner) {}
  [[nodiscard]] std::optional<std::string> ChooseOpen(const FileDialogOptions& options) override;
  [[nodiscard]] std::optional<std::string> ChooseSave(const FileDialogOptions& options) override;

 private:
  void* owner_;
};

// The dialogs' filter: the port's '|'-separated pairs as the double-null list Windows reads;
// programs join the first filter when asked.
[[nodiscard]] std::wstring DialogFilter(const FileDialogOptions& options);

class Win32Shell final : public Shell {
 public:
  [[nodiscard]] bool OpenAddress(const std::string& address) override;
};

// Whether the address is one the shell may open: http, https or mailto.
[[nodiscard]] bool IsWebAddress(const std::string& address);

}  // namespace qv::win32
