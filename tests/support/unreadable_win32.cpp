/*
 * Opens the file for reading with share mode 0, so other opens of it fail while check runs, then
 * closes it. Returns false without running check when the file cannot be opened.
 */
#include "support/unreadable.h"

#include <windows.h>

namespace qv::test {

bool WithUnreadableFile(const std::filesystem::path& /*tree*/, const std::filesystem::path& file,
                        const std::function<bool()>& check) {
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return false;
  const bool verdict = check();
  CloseHandle(held);
  return verdict;
}

}  // namespace qv::test
