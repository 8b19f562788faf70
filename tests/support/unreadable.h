#pragma once
// Running a check against a file that the code under test cannot read, in a folder it can
// write. On Linux an ordinary user gets a file of mode 000; root reads everything, so for root
// the check runs in a child process under an unprivileged user that owns the folder but not
// the file. On Windows the file is held open, shared with no one, while the check runs. Only
// the check's verdict comes back; the files on disk are the caller's to inspect.

#include <filesystem>
#include <functional>

namespace qv::test {

// `tree` is the folder the code writes in (its own files included); `file` lies below it.
[[nodiscard]] bool WithUnreadableFile(const std::filesystem::path& tree,
                                      const std::filesystem::path& file,
                                      const std::function<bool()>& check);

}  // namespace qv::test
