/*
 * Builds a ForegroundProgram from a process's /proc folder: its command line split into arguments,
 * its exe and cwd links, and, when an argument names a .exe, the Wine drive letters. Those drives
 * come from the dosdevices links of the prefix named in the process's own environment. What cannot
 * be read stays empty. The NUL-splitting parser is shared: EnvironmentValue uses it for environ
 * images too.
 */
#include "platform/linux/proc_program.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/ini_file.h"

namespace qv::linux_focus {
namespace {

// /proc files report a size of 0: read until the end.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // istreambuf_iterator copies raw bytes, embedded NULs included, until end of file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadLink(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  // On any error the result is empty; a relative target is returned as stored, unresolved.
  return ec ? std::string() : target.string();
}

bool NamesExe(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
    // The suffix test ignores case and needs more than four characters, so "GAME.EXE" counts but
    // ".exe" alone does not.
    return a.size() > 4 && EqualsNoCase(std::string_view(a).substr(a.size() - 4), ".exe");
  });
}

// Each link target made absolute against the dosdevices folder ("c:" -> "../drive_c").
WineDrives DrivesFromLinks(const std::string& dosdevices, const WineDrives& links) {
  WineDrives drives;
  for (std::size_t i = 0; i < kDriveLetters; ++i) {
    // A drive letter with no link stays empty.
    if (links[i].empty()) continue;
    const std::filesystem::path target(links[i]);
    // A relative target is joined to the dosdevices folder. For example,
    // "/home/u/.wine/dosdevices" with "../drive_c" normalises to "/home/u/.wine/drive_c".
    drives[i] = (target.is_absolute() ? target : std::filesystem::path(dosdevices) / target)
                    .lexically_normal()
                    .string();
    // A trailing slash left by normalising, as in "/mnt/", is trimmed. The root "/" is kept
    // because of the size check.
    if (drives[i].size() > 1 && drives[i].back() == '/') drives[i].pop_back();
  }
  return drives;
}

// The drive letters of the Wine prefix the process runs in: WINEPREFIX, else ~/.wine.
WineDrives PrefixDrives(const std::string& environ) {
  // These are the target process's variables, read from its environ image, not this program's.
  std::string prefix = EnvironmentValue(environ, "WINEPREFIX");
  if (prefix.empty()) {
    const std::string home = EnvironmentValue(environ, "HOME");
    // Without WINEPREFIX or HOME there is no prefix to look in, and every drive stays empty.
    if (home.empty()) return {};
    prefix = home + "/.wine";
  }
  const std::string dosdevices = prefix + "/dosdevices";
  WineDrives links;
  for (std::size_t i = 0; i < kDriveLetters; ++i) {
    // Builds "a:", "b:" and so on, one link name per drive slot.
    const char drive[] = {static_cast<char>('a' + i), ':', '\0'};
    links[i] = ReadLink(std::filesystem::path(dosdevices) / drive);
  }
  return DrivesFromLinks(dosdevices, links);
}

}  // namespace

// Trailing NULs are trimmed first, so "ls\0-l\0" gives {"ls", "-l"} with no empty last argument.
// Inner empty arguments, as in "a\0\0b", are kept as "".
std::vector<std::string> SplitCommandLine(std::string_view image) {
  while (!image.empty() && image.back() == '\0') image.remove_suffix(1);
  std::vector<std::string> arguments;
  if (image.empty()) return arguments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = image.find('\0', start);
    // When end is npos, substr runs to the end of the image.
    arguments.emplace_back(image.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return arguments;
}

// The first matching entry wins. The '=' must follow the name at once, so "HOMEX=..." never
// matches "HOME". An entry "NAME=" gives "", the same as an absent one.
std::string EnvironmentValue(std::string_view image, std::string_view name) {
  for (const std::string& entry : SplitCommandLine(image)) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

ForegroundProgram DescribeProcess(int pid, std::string windowClass, const std::string& procRoot) {
  ForegroundProgram program;
  program.windowClass = std::move(windowClass);
  // With no pid, only the window class is filled and pid keeps its default.
  if (pid <= 0) return program;
  const std::filesystem::path folder = std::filesystem::path(procRoot) / std::to_string(pid);
  program.commandLine = SplitCommandLine(ReadAll(folder / "cmdline"));
  program.executable = ReadLink(folder / "exe");
  // A process that is gone or not ours tells nothing: its window class is all there is.
  if (program.commandLine.empty() && program.executable.empty()) return program;
  // pid is recorded only once something of the process could be read.
  program.pid = pid;
  program.workingFolder = ReadLink(folder / "cwd");
  // environ is read only for command lines that look like Wine programs.
  if (NamesExe(program.commandLine)) program.drives = PrefixDrives(ReadAll(folder / "environ"));
  return program;
}

std::string ResolveLinks(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  // canonical fails for a path that does not exist, and the input is then returned unchanged.
  return ec ? path : resolved.string();
}

}  // namespace qv::linux_focus
