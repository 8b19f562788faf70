// Matching a stored game path against the program in the foreground.

#include "profiles/game_match.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/ini_file.h"

namespace qv {
namespace {

constexpr std::string_view kExe = ".exe";

[[nodiscard]] std::string Normal(std::string_view path) {
  std::string text = std::filesystem::path(path).lexically_normal().generic_string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// root + "/" + rest with one slash between, so a root of "/" gives no leading "//" (which
// POSIX leaves to the system).
[[nodiscard]] std::string Join(std::string_view root, std::string_view rest) {
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::string text(root);
  if (text.empty() || text.back() != '/') text += '/';
  return text + std::string(rest);
}

[[nodiscard]] bool EndsWithExe(std::string_view text) {
  return text.size() > kExe.size() && EqualsNoCase(text.substr(text.size() - kExe.size()), kExe);
}

[[nodiscard]] std::optional<std::size_t> DriveIndex(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const auto letter = static_cast<unsigned char>(path[0]);
  if (std::isalpha(letter) == 0) return std::nullopt;
  return static_cast<std::size_t>(std::tolower(letter) - 'a');
}

[[nodiscard]] std::string Slashes(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The last path element, with either separator.
[[nodiscard]] std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Windows file names ignore case, and Wine finds its files the same way: paths from a Wine
// program compare without it, both as written and with their links resolved.
[[nodiscard]] bool SameWinePath(const std::string& a, const std::string& b,
                                const PathResolver& resolve) {
  if (EqualsNoCase(Normal(a), Normal(b))) return true;
  return EqualsNoCase(Normal(resolve(Normal(a))), Normal(resolve(Normal(b))));
}

[[nodiscard]] bool NamesNative(std::string_view gamePath, const ForegroundProgram& program,
                               const PathResolver& resolve) {
  if (program.executable.empty()) return false;
  if (program.namesIgnoreCase) {
    return EqualsNoCase(resolve(std::string(gamePath)), resolve(program.executable));
  }
  if (gamePath.front() != '/') return false;
  return Normal(resolve(Normal(gamePath))) == Normal(program.executable);
}

[[nodiscard]] bool NamesWine(std::string_view gamePath, const ForegroundProgram& program,
                             const PathResolver& resolve) {
  // A path written on Windows names a file of the program's own prefix.
  const std::optional<std::string> game =
      gamePath.front() == '/' ? std::optional<std::string>(gamePath)
                              : WineUnixPath(gamePath, program.drives, std::string_view());
  if (!game) return false;
  return std::any_of(
      program.commandLine.begin(), program.commandLine.end(), [&](const std::string& argument) {
        if (!EndsWithExe(argument)) return false;
        const auto path = WineUnixPath(argument, program.drives, program.workingFolder);
        return path && SameWinePath(*path, *game, resolve);
      });
}

[[nodiscard]] bool NamesByClass(std::string_view gamePath, const ForegroundProgram& program) {
  const std::string_view name = FileName(gamePath);
  return !program.windowClass.empty() && !name.empty() && EqualsNoCase(name, program.windowClass);
}

}  // namespace

std::optional<std::string> WineUnixPath(std::string_view path, const WineDrives& drives,
                                        std::string_view workingFolder) {
  if (path.empty()) return std::nullopt;
  if (path.front() == '/') return Normal(path);
  if (const auto drive = DriveIndex(path)) {
    const std::string& root = drives[*drive];
    if (root.empty()) return std::nullopt;
    return Normal(Join(root, Slashes(path.substr(2))));
  }
  // A drive-relative "\Games\x.exe" has no drive to stand on.
  if (path.front() == '\\' || workingFolder.empty()) return std::nullopt;
  return Normal(Join(workingFolder, Slashes(path)));
}

bool GamePathNames(std::string_view gamePath, const ForegroundProgram& program,
                   const PathResolver& resolve) {
  if (gamePath.empty()) return false;
  if (program.pid == 0) return NamesByClass(gamePath, program);
  return NamesNative(gamePath, program, resolve) || NamesWine(gamePath, program, resolve);
}

std::optional<int> MatchingSlot(std::span<const std::string> gamePaths,
                                const ForegroundProgram& program, const PathResolver& resolve) {
  for (std::size_t slot = 0; slot < gamePaths.size(); ++slot) {
    if (GamePathNames(gamePaths[slot], program, resolve)) return static_cast<int>(slot);
  }
  return std::nullopt;
}

}  // namespace qv
