#pragma once
// Paths and UTF-8 text. The system's strings (options, settings, messages) are UTF-8; a path
// made from a plain std::string is read in the ANSI code page on Windows, which cannot name
// every folder. These two go through char8_t, which every platform reads as UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

[[nodiscard]] inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

[[nodiscard]] inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace qv
