#pragma once
// Which program's window has the focus: the desktop tells when the focus moves, and the
// operating system tells what the window's process runs. Each desktop has its own adapter,
// chosen once at start; every one waits for the desktop's events and never polls.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::size_t kDriveLetters = 26;
// The Unix folder each drive letter a..z stands for in a Wine prefix; empty where none.
using WineDrives = std::array<std::string, kDriveLetters>;

// What a focused window tells of its program.
struct ForegroundProgram {
  // 0 when no process could be found for the window (sandboxed or remote clients).
  int pid = 0;
  // The process's executable, symbolic links resolved (for Wine programs, Wine's loader).
  std::string executable;
  // The arguments as started; a Wine program's first one is its Windows path.
  std::vector<std::string> commandLine;
  std::string workingFolder;
  WineDrives drives;
  std::string windowClass;
  // The system's file names ignore case (Windows, where the executable comes from
  // QueryFullProcessImageNameW): the executable is compared without regard to case.
  bool namesIgnoreCase = false;
};

class FocusSource {
 public:
  virtual ~FocusSource() = default;

  // Named in the log and by the command-line tool ("x11", "sway", ...).
  [[nodiscard]] virtual std::string_view Name() const = 0;
  // Called on the event loop's thread each time another window takes the focus.
  virtual void SetFocusHandler(std::function<void(const ForegroundProgram&)> handler) = 0;
  // The path with its symbolic links resolved; a path that does not exist comes back as it was.
  [[nodiscard]] virtual std::string ResolvePath(const std::string& path) const = 0;
};

}  // namespace qv
