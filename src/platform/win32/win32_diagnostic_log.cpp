/*
 * Writes each diagnostic line to the debugger at once and, under the mutex, appends it to a log
 * file opened at the first Write; a file already past kMaxDiagnosticLogBytes is recreated empty.
 */
#include "platform/win32/win32_diagnostic_log.h"

#include <windows.h>

#include <system_error>

#include "platform/win32/wide_text.h"

namespace qv::win32 {

void Win32DiagnosticLog::Open() {
  // Set before anything can fail, so a file that cannot be opened is not tried again for each
  // line.
  opened_ = true;
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  const auto size = std::filesystem::file_size(path_, ec);
  const bool fresh = !ec && size > kMaxDiagnosticLogBytes;
  // Appending only: every line goes to the end, whoever else writes the file.
  file_.Reset(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, fresh ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
}

void Win32DiagnosticLog::Write(const std::string& line) {
  const std::wstring wide = WideFromUtf8(line) + L"\n";
  OutputDebugStringW(wide.c_str());
  std::lock_guard lock(mutex_);
  if (!opened_) Open();
  if (!file_.Valid()) return;
  const std::string bytes = line + "\r\n";
  DWORD written = 0;
  (void)WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace qv::win32
