/*
 * Decides where the data and settings folders are. FolderInputsFromEnvironment gathers the option
 * and environment strings, and ResolveFolders turns them into paths through SettingsFolder and
 * DataFolder, each of which takes the first non-empty source in a fixed order. Only the settings
 * folder can fail to resolve. EnsureFolder creates a folder when a caller needs it to exist.
 */
#include "base/folders.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "base/utf8_path.h"

namespace qv {
namespace {

constexpr const char* kFolderName = "qv217r-config";

// A variable that is unset and one set to an empty value both give an empty string, which the
// resolvers then treat as unset.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::optional<std::filesystem::path> SettingsFolder(const FolderInputs& in) {
  if (!in.configDirOption.empty()) return PathFromUtf8(in.configDirOption);
  if (!in.configDirVariable.empty()) return PathFromUtf8(in.configDirVariable);
  // In this layout, a missing APPDATA means there is no settings folder; HOME and XDG_CONFIG_HOME
  // are never tried.
  if (in.layout == FolderLayout::ProgramFolder) {
    // The program folder itself is not the user's to write (Program Files).
    if (!in.appData.empty()) return PathFromUtf8(in.appData) / kFolderName;
    return std::nullopt;
  }
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base directory rules say.
  const std::filesystem::path xdg = PathFromUtf8(in.xdgConfigHome);
  if (!xdg.empty() && xdg.is_absolute()) return xdg / kFolderName;
  if (!in.home.empty()) return PathFromUtf8(in.home) / ".config" / kFolderName;
  return std::nullopt;
}

// An executable in /usr/bin gives /usr/share/qv217r-config once the ".." is normalised away.
std::filesystem::path DataFolder(const FolderInputs& in) {
  if (!in.dataDirVariable.empty()) return PathFromUtf8(in.dataDirVariable);
  if (in.layout == FolderLayout::ProgramFolder) return in.executableDir;
  // The same relative place serves the build tree (build/app) and an install prefix (bin/).
  return (in.executableDir / ".." / "share" / kFolderName).lexically_normal();
}

}  // namespace

FolderInputs FolderInputsFromEnvironment(std::filesystem::path executableDir,
                                         std::string configDirOption) {
  // Only the environment fields are filled here; layout stays InstallTree and appData stays empty
  // unless the caller sets them afterwards.
  FolderInputs in;
  in.executableDir = std::move(executableDir);
  in.configDirOption = std::move(configDirOption);
  in.dataDirVariable = Variable("QV217R_DATA_DIR");
  in.configDirVariable = Variable("QV217R_CONFIG_DIR");
  in.xdgConfigHome = Variable("XDG_CONFIG_HOME");
  in.home = Variable("HOME");
  return in;
}

std::optional<Folders> ResolveFolders(const FolderInputs& inputs) {
  auto settings = SettingsFolder(inputs);
  if (!settings) return std::nullopt;
  Folders folders;
  folders.settings = std::move(*settings);
  folders.data = DataFolder(inputs);
  return folders;
}

bool EnsureFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Errors from creating the folder are ignored and the answer comes from is_directory alone, so a
  // regular file at that path gives false.
  return std::filesystem::is_directory(folder, ec);
}

}  // namespace qv
