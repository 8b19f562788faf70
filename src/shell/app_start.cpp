/*
 * Turns the command line into AppOptions, answers help, version and usage errors on the given
 * streams before any display exists, and loads the settings the tray application runs with.
 * Callers go ReadAppOptions, then AnswerWithoutDisplay, and only when that gives nullopt,
 * LoadAppSettings. A successful load also fills the process-wide Language() with the tables from
 * the resolved language folder.
 */
#include "shell/app_start.h"

#include "shell/language_tables.h"
#include "shell/ui_texts.h"

namespace qv {
namespace {

constexpr const char* kUsage =
    "usage: qv217r-config [OPTIONS] [Destroy | Hide]\n"
    "\n"
    "  Destroy           end the running copy\n"
    "  Hide              do not open the window when the receiver is first found\n"
    "\n"
    "Options:\n"
    "  --simulate        use a simulated receiver, which arrives shortly after start;\n"
    "                    SIGUSR1 unplugs it and plugs it in again\n"
    "  --config-dir DIR  use DIR as the settings folder (else $QV217R_CONFIG_DIR,\n"
    "                    else $XDG_CONFIG_HOME/qv217r-config, else ~/.config/qv217r-config)\n"
    "  --version         show the version\n"
    "  --help            show this help\n";

}  // namespace

AppOptions ReadAppOptions(const std::vector<std::string>& arguments) {
  AppOptions options;
  // Any argument that is not one of the options goes to rest in its order, unknown "--" words
  // included.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--simulate") {
      options.simulate = true;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--config-dir") {
      // A trailing "--config-dir" records the error instead of a folder.
      if (i + 1 >= arguments.size()) {
        options.error = "--config-dir needs a folder";
      } else {
        // The pre-increment consumes the folder, so it is not read again as an argument.
        options.configDir = arguments[++i];
      }
    } else if (a.rfind("--config-dir=", 0) == 0) {
      // 13 is the length of "--config-dir=": "--config-dir=/tmp/qv" gives "/tmp/qv", and a bare
      // "--config-dir=" gives an empty folder. A later folder option overwrites an earlier one.
      options.configDir = a.substr(13);
    } else {
      options.rest.push_back(a);
    }
  }
  return options;
}

std::optional<int> AnswerWithoutDisplay(const AppOptions& options, std::ostream& out,
                                        std::ostream& err) {
  // Help wins over version and over a usage error: "--help --config-dir" prints the usage and
  // exits 0.
  if (options.help) {
    out << kUsage;
    return 0;
  }
  if (options.version) {
    out << "qv217r-config " << ProgramVersionText() << "\n";
    return 0;
  }
  if (!options.error.empty()) {
    err << "qv217r-config: " << options.error << "\n" << kUsage;
    // A usage error exits with status 2, after the message and the usage.
    return 2;
  }
  return std::nullopt;
}

AppSettings LoadAppSettings(const std::filesystem::path& executableFolder,
                            const std::string& configDir) {
  return LoadAppSettings(FolderInputsFromEnvironment(executableFolder, configDir));
}

AppSettings LoadAppSettings(const FolderInputs& inputs) {
  const auto folders = ResolveFolders(inputs);
  // Folders that cannot be resolved, and a settings folder that cannot be made, both end the start
  // with the same message.
  if (!folders || !EnsureFolder(folders->settings)) {
    return {.settings = std::nullopt,
            .failure = "No settings folder: set HOME or XDG_CONFIG_HOME, or pass --config-dir."};
  }
  Settings settings;
  settings.folders = *folders;
  if (const SettingsResult loaded = LoadSettings(settings); !loaded.Ok()) {
    return {.settings = std::nullopt, .failure = loaded.Error().Message()};
  }
  // The language tables are loaded only once the settings have loaded. They go into the shared
  // Language(), not into the returned settings.
  Language().SetTables(LanguageTables::Load(folders->LangFolder()));
  return {.settings = std::move(settings), .failure = {}};
}

}  // namespace qv
