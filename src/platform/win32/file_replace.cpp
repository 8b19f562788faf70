#include "platform/file_replace.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>

#include "platform/temporary_names.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace qv {
namespace {

FileWriteResult Failed(const std::filesystem::path& path, DWORD error) {
  return FileWriteResult(FileFailure{path, win32::ErrorText(error)});
}

FileWriteResult Refused(const std::filesystem::path& path, std::string reason) {
  return FileWriteResult(FileFailure{path, std::move(reason)});
}

bool IsReparsePoint(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The file a link or junction leads to, for a file the user chose; the path itself otherwise.
std::filesystem::path FileBehindLinks(const std::filesystem::path& path) {
  if (!IsReparsePoint(path)) return path;
  std::error_code ec;
  const auto target = std::filesystem::canonical(path, ec);
  return ec ? path : target;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  return TemporaryName(path, static_cast<long>(GetCurrentProcessId()), counter++);
}

bool ProcessGone(long pid) {
  if (pid <= 0) return false;
  const win32::UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.Valid()) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  return GetExitCodeProcess(process.Get(), &code) != 0 && code != STILL_ACTIVE;
}

// The last error, or `fallback` where the call that failed set none.
DWORD LastErrorOr(DWORD fallback) {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : fallback;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
  const std::filesystem::path pattern = (folder.empty() ? std::filesystem::path(L".") : folder) /
                                        (L"*" + win32::WideFromUtf8(kTemporaryMark) + L"*");
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    // Only plain files: a link of that name is not ours to follow or remove.
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    const auto writer = WriterOfTemporary(win32::Utf8FromWide(entry.cFileName));
    if (!writer || !ProcessGone(*writer)) continue;
    if (DeleteFileW((folder / entry.cFileName).c_str()) != 0) ++removed;
  } while (FindNextFileW(find, &entry) != 0);
  FindClose(find);
  return removed;
}

FileWriteResult ReplaceFileContent(const std::filesystem::path& requested, std::string_view bytes,
                                   LinkRule rule) {
  // A link or junction at the name, or at its folder, could lead a write (perhaps an
  // administrator's) into someone else's files: such a file is left alone.
  if (rule == LinkRule::ReplaceName &&
      (IsReparsePoint(requested) || IsReparsePoint(requested.parent_path()))) {
    return Refused(requested, "the file or its folder is a link or junction");
  }
  const std::filesystem::path path =
      rule == LinkRule::FollowLink ? FileBehindLinks(requested) : requested;
  (void)RemoveStaleTemporaries(path.parent_path());
  const std::filesystem::path tmp = TemporaryBeside(path);
  win32::UniqueHandle file(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Failed(requested, GetLastError());
  // The first error is the one to tell; the clean-up may change the last error.
  DWORD error = ERROR_SUCCESS;
  if (!WriteAll(file.Get(), bytes) || FlushFileBuffers(file.Get()) == 0) {
    error = LastErrorOr(ERROR_WRITE_FAULT);
  }
  if (!file.Close() && error == ERROR_SUCCESS) error = LastErrorOr(ERROR_WRITE_FAULT);
  if (error == ERROR_SUCCESS &&
      MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
          0) {
    error = LastErrorOr(ERROR_WRITE_FAULT);
  }
  if (error != ERROR_SUCCESS) {
    DeleteFileW(tmp.c_str());
    return Failed(requested, error);
  }
  return {};
}

}  // namespace qv
