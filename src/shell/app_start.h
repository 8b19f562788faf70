#pragma once
// The tray application's start before its window: the command line, and the settings it runs
// with.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/settings.h"

namespace qv {

// The simulated receiver comes in a moment after start, as a real one would be found.
inline constexpr int kSimulatedArrivalMs = 300;

struct AppOptions {
  bool simulate = false;
  bool help = false;
  bool version = false;
  std::string configDir;
  std::string error;              // a usage error, empty when none
  std::vector<std::string> rest;  // what start-up itself reads ("Destroy", "Hide")
};

// The arguments after the program's name.
[[nodiscard]] AppOptions ReadAppOptions(const std::vector<std::string>& arguments);

// Help, version and usage errors need no display: the exit status after answering them here,
// nullopt when the program goes on.
[[nodiscard]] std::optional<int> AnswerWithoutDisplay(const AppOptions& options, std::ostream& out,
                                                      std::ostream& err);

// The settings the application runs with, with the labels' language tables loaded; else the
// message that ends the start.
struct AppSettings {
  std::optional<Settings> settings;
  std::string failure;
};
[[nodiscard]] AppSettings LoadAppSettings(const std::filesystem::path& executableFolder,
                                          const std::string& configDir);
// The same from folder inputs the platform gathered (Windows: the program folder and
// %APPDATA%).
[[nodiscard]] AppSettings LoadAppSettings(const FolderInputs& inputs);

}  // namespace qv
