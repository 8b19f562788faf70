#pragma once
// Where the tray application's diagnostics go on Windows, which gives a GUI program no standard
// error: the debugger's output (OutputDebugStringW, for a developer with DebugView) and a log
// file in the settings folder, appended to and started afresh when it grew past a limit.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/win32/unique_handle.h"

namespace qv::win32 {

// Beyond this the log starts afresh at the next start of the program.
inline constexpr std::uintmax_t kMaxDiagnosticLogBytes = 1024 * 1024;

class Win32DiagnosticLog {
 public:
  // `file` is opened at the first line, its folder made if needed; empty: the debugger only.
  explicit Win32DiagnosticLog(std::filesystem::path file) : path_(std::move(file)) {}

  // One line, without its end; from any thread.
  void Write(const std::string& line);

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  void Open();

  std::filesystem::path path_;
  std::mutex mutex_;
  bool opened_ = false;
  UniqueHandle file_;
};

}  // namespace qv::win32
