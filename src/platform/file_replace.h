#pragma once
// Replacing a file's whole content in one step. The new content goes to a temporary file in
// the same folder, reaches the disk, and is then renamed over the old file: a crash, a kill
// or a full disk leaves either the old content or the new one, never a mix.

#include <filesystem>
#include <string_view>

namespace qv {

// Creates the file when it is missing. False, with the old file untouched, when any step fails.
[[nodiscard]] bool ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qv
