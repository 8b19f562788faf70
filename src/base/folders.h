#pragma once
// The two folders of the system. The data folder is shipped and read-only: skins/, font/,
// lang/, config-set.ini, the tray icons and optionally a packager's language.ini. The settings
// folder is the user's and writable: config.ini, currentDpi.ini, the user's own language.ini
// and the profile files in config/.

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

struct Folders {
  std::filesystem::path data;
  std::filesystem::path settings;

  [[nodiscard]] std::filesystem::path ConfigIni() const { return settings / "config.ini"; }
  [[nodiscard]] std::filesystem::path CurrentDpiIni() const { return settings / "currentDpi.ini"; }
  [[nodiscard]] std::filesystem::path UserLanguageIni() const { return settings / "language.ini"; }
  [[nodiscard]] std::filesystem::path ProfileFolder() const { return settings / "config"; }

  [[nodiscard]] std::filesystem::path ConfigSetIni() const { return data / "config-set.ini"; }
  [[nodiscard]] std::filesystem::path ShippedLanguageIni() const { return data / "language.ini"; }
  [[nodiscard]] std::filesystem::path SkinFolder() const { return data / "skins"; }
  [[nodiscard]] std::filesystem::path FontFolder() const { return data / "font"; }
  [[nodiscard]] std::filesystem::path LangFolder() const { return data / "lang"; }
  [[nodiscard]] std::filesystem::path ConnectedIcon() const { return data / "Icon.ico"; }
  [[nodiscard]] std::filesystem::path UnpluggedIcon() const { return data / "IconUnplug.ico"; }
};

// Where an installed program keeps its files.
enum class FolderLayout {
  // Linux: the data in <prefix>/share/qv217r-config, the settings in the user's XDG folder.
  InstallTree,
  // Windows: the data beside the executable, the settings in %APPDATA%\qv217r-config.
  ProgramFolder,
};

// What decides where the folders are. Empty strings stand for unset values; the strings are
// UTF-8.
struct FolderInputs {
  FolderLayout layout = FolderLayout::InstallTree;
  std::filesystem::path executableDir;  // the folder of the running program
  std::string dataDirVariable;          // QV217R_DATA_DIR
  std::string configDirOption;          // --config-dir DIR
  std::string configDirVariable;        // QV217R_CONFIG_DIR
  std::string xdgConfigHome;            // XDG_CONFIG_HOME
  std::string home;                     // HOME
  std::string appData;                  // APPDATA (Windows)
};

// The environment's part of the inputs; the only place that reads the environment.
[[nodiscard]] FolderInputs FolderInputsFromEnvironment(std::filesystem::path executableDir,
                                                       std::string configDirOption);

// The data folder is QV217R_DATA_DIR, else <executable dir>/../share/qv217r-config (install
// tree) or the executable's folder itself (program folder). The settings folder is
// --config-dir, else QV217R_CONFIG_DIR, else $XDG_CONFIG_HOME/qv217r-config, else
// $HOME/.config/qv217r-config (install tree) or %APPDATA%\qv217r-config (program folder).
// Nullopt when no settings folder can be named (no option, variables unset, no home).
[[nodiscard]] std::optional<Folders> ResolveFolders(const FolderInputs& inputs);

// Creates the folder and its parents when missing; true when it exists afterwards.
[[nodiscard]] bool EnsureFolder(const std::filesystem::path& folder);

}  // namespace qv
