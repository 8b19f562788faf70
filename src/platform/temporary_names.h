#pragma once
// The names of the temporary files that a replacement writes beside its file:
// NAME.tmpPID-N, a name no other writer in this or another process picks at the same time,
// and from which a later writer can tell whether its maker still runs. Shared by the
// platforms' file replacement.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kTemporaryMark = ".tmp";

[[nodiscard]] inline std::filesystem::path TemporaryName(const std::filesystem::path& path,
                                                         long pid, unsigned serial) {
  std::filesystem::path tmp = path;
  tmp += std::string(kTemporaryMark) + std::to_string(pid) + "-" + std::to_string(serial);
  return tmp;
}

namespace temporary_names_detail {
[[nodiscard]] inline bool AllDigits(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
}  // namespace temporary_names_detail

// The writer's process id of a temporary file's name; nullopt for any other name.
[[nodiscard]] inline std::optional<long> WriterOfTemporary(std::string_view name) {
  using temporary_names_detail::AllDigits;
  const auto mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  const std::string_view tail = name.substr(mark + kTemporaryMark.size());
  const auto dash = tail.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  if (!AllDigits(tail.substr(0, dash)) || !AllDigits(tail.substr(dash + 1))) return std::nullopt;
  return std::stol(std::string(tail.substr(0, dash)));
}

}  // namespace qv
