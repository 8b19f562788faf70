#pragma once
// Which profile's game path names the program in the foreground. Pure: what the system knows of
// the process (its executable, command line, working folder, Wine drives, window class) is
// gathered by the platform, and resolving symbolic links is handed in, so the rules can be read
// and tested here as one table.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/focus_source.h"

namespace qv {

// Resolves the symbolic links of an absolute Unix path; a path that does not exist comes back
// as it was.
using PathResolver = std::function<std::string(const std::string&)>;

// The Unix path a Windows path names for a Wine program: "C:\Games\x.exe" through the drive
// map, a relative "x.exe" in the working folder, and a Unix path as it is. None when the drive
// letter is not mapped.
[[nodiscard]] std::optional<std::string> WineUnixPath(std::string_view path,
                                                      const WineDrives& drives,
                                                      std::string_view workingFolder);

// Whether a game path (as stored in a profile, UTF-8) names the program.
[[nodiscard]] bool GamePathNames(std::string_view gamePath, const ForegroundProgram& program,
                                 const PathResolver& resolve);

// The lowest slot whose game path names the program, if any.
[[nodiscard]] std::optional<int> MatchingSlot(std::span<const std::string> gamePaths,
                                              const ForegroundProgram& program,
                                              const PathResolver& resolve);

}  // namespace qv
