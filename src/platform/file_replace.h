#pragma once
// Replacing a file's whole content in one step. The new content goes to a temporary file in
// the same folder, reaches the disk, and is then renamed over the old file: a crash, a kill
// or a full disk leaves either the old content or the new one, never a mix.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

enum class LinkRule {
  // The name itself is replaced, whatever it was (a link, a device node): the profile files
  // are never written through a link, so a link there cannot point a repair (perhaps run by
  // root) at a file of someone else.
  ReplaceName,
  // A link is followed and the file it names gets the content: a file the user chose.
  FollowLink,
};

// A file that could not be written, and why, in words the user can be shown.
struct FileFailure {
  std::filesystem::path file;
  std::string reason;
};

// The outcome of writing one file or several; of several, the first failure is kept.
class [[nodiscard]] FileWriteResult {
 public:
  FileWriteResult() = default;
  explicit FileWriteResult(FileFailure failure) : failure_(std::move(failure)) {}

  [[nodiscard]] bool Ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Only for a failed write.
  [[nodiscard]] const FileFailure& Failure() const { return *failure_; }
  // Adds the outcome of a further write.
  void Add(const FileWriteResult& next) {
    if (Ok() && !next.Ok()) failure_ = next.failure_;
  }

 private:
  std::optional<FileFailure> failure_;
};

// Creates the file when it is missing. A failure leaves the old file untouched and names the
// requested path. Temporary files that a killed writer left in the folder are removed first.
[[nodiscard]] FileWriteResult ReplaceFileContent(const std::filesystem::path& path,
                                                 std::string_view bytes,
                                                 LinkRule rule = LinkRule::FollowLink);

// Removes the temporary files in `folder` whose writing process is gone; returns how many.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace qv
