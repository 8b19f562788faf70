// libFuzzer target of the game path matcher with /proc's command-line reading: the first line
// is a game path, the rest a /proc/PID/cmdline image (NUL-separated arguments) of a Wine
// program whose prefix maps C:, Z: and one drive letter taken from the input.
// Checks: every Unix path a Windows argument maps to is absolute and normal, and a game path
// that is such a mapped .exe argument always matches the program.
// Set QV_FUZZ_SEED_DIR to have Wine and Proton command lines written there as seeds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/ini_file.h"
#include "platform/linux/proc_program.h"
#include "profiles/game_match.h"
#include "support/fuzz_scratch.h"

namespace {

using namespace std::string_literals;

bool Normal(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  if (path.size() > 1 && path.back() == '/') return false;
  return path.find("//") == std::string::npos && path.find("/./") == std::string::npos &&
         path.find("/../") == std::string::npos;
}

std::string Identity(const std::string& path) {
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("QV_FUZZ_SEED_DIR")) {
    const std::filesystem::path folder(dir);
    qv::test::WriteFuzzFile(folder / "wine-c",
                            "/home/u/.wine/drive_c/Games/X/x.exe\nC:\\Games\\X\\x.exe\0"s);
    qv::test::WriteFuzzFile(folder / "wine-relative", "C:\\Games\\X\\x.exe\nx.exe\0-windowed\0\0"s);
    qv::test::WriteFuzzFile(
        folder / "proton",
        "/home/u/.local/share/Steam/steamapps/common/Arena/arena.exe\n"
        "C:\\windows\\system32\\steam.exe\0"
        "Z:\\home\\u\\.local\\share\\Steam\\steamapps\\common\\Arena\\arena.exe\0-dx11\0"s);
    qv::test::WriteFuzzFile(folder / "native",
                            "/usr/games/arena\n/usr/games/arena\0--fullscreen\0"s);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qv::test::AsText(data, size);
  const std::size_t newline = input.find('\n');
  const std::string gamePath(input.substr(0, newline));
  const std::string_view image =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  qv::ForegroundProgram program;
  program.pid = 10;
  program.executable = "/usr/lib/wine/wine64";
  program.commandLine = qv::linux_focus::SplitCommandLine(image);
  program.workingFolder = "/home/u/.wine/drive_c/Games/X";
  program.drives['c' - 'a'] = "/home/u/.wine/drive_c";
  program.drives['z' - 'a'] = "/";
  if (size > 0) program.drives[data[0] % qv::kDriveLetters] = "/mnt/" + std::to_string(data[0]);
  (void)qv::linux_focus::EnvironmentValue(image, "WINEPREFIX");

  (void)qv::GamePathNames(gamePath, program, Identity);
  for (const std::string& argument : program.commandLine) {
    const auto path = qv::WineUnixPath(argument, program.drives, program.workingFolder);
    if (!path) continue;
    if (!Normal(*path)) std::abort();
    const bool exe =
        argument.size() > 4 &&
        qv::EqualsNoCase(std::string_view(argument).substr(argument.size() - 4), ".exe");
    if (exe && !qv::GamePathNames(*path, program, Identity)) std::abort();
  }
  return 0;
}
