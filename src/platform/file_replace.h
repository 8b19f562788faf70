#pragma once
// Replacing a file's whole content in one step. The new content goes to a temporary file in
// the same folder, reaches the disk, and is then renamed over the old file: a crash, a kill
// or a full disk leaves either the old content or the new one, never a mix.

#include <filesystem>
#include <string_view>

namespace qv {

enum class LinkRule {
  // The name itself is replaced, whatever it was (a link, a device node): the profile files
  // are never written through a link, so a link there cannot point a repair (perhaps run by
  // root) at a file of someone else.
  ReplaceName,
  // A link is followed and the file it names gets the content: a file the user chose.
  FollowLink,
};

// Creates the file when it is missing. False, with the old file untouched, when any step fails.
// Temporary files that a killed writer left in the folder are removed first.
[[nodiscard]] bool ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes,
                                      LinkRule rule = LinkRule::FollowLink);

// Removes the temporary files in `folder` whose writing process is gone; returns how many.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace qv
