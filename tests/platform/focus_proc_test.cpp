// What the focus sources read besides the desktop: /proc (a folder laid out as /proc is, with a
// Wine prefix whose drives are links) and the choice of source from the session's variables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/focus_source_choice.h"
#include "platform/linux/proc_program.h"
#include "support/temp_folder.h"

namespace qv::linux_focus {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Opens in binary mode so the embedded NUL bytes reach the file unchanged; the temporary stream
// closes at the end of the statement, so the file is complete before anything reads it.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FocusProc, describeProcess_wineProgramWithItsPrefixDrives) {
  test::TempFolder folder("qv-proc");
  const fs::path prefix = folder.Path() / "pfx";
  fs::create_directories(prefix / "dosdevices");
  fs::create_directories(prefix / "drive_c" / "Games" / "X");
  // A relative link target resolves against the dosdevices folder, so c: leads to prefix/drive_c;
  // the test expects that resolved absolute path in the drive table.
  fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
  fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
  const fs::path proc = folder.Path() / "proc";
  fs::create_directories(proc / "42");
  // The link's target need not exist: the executable expected is this target as written.
  fs::create_symlink("/usr/lib/wine/wine64", proc / "42" / "exe");
  fs::create_directory_symlink(prefix / "drive_c" / "Games" / "X", proc / "42" / "cwd");
  // Each NUL ends one argument, and the empty ones after the last argument are dropped, so this
  // image yields exactly two arguments.
  Write(proc / "42" / "cmdline", "C:\\Games\\X\\x.exe\0-windowed\0\0\0"s);
  // The "s" suffix makes a std::string that keeps the NULs separating the variables; WINEPREFIX
  // sits between others and must be found by name.
  Write(proc / "42" / "environ", "HOME=/home/u\0WINEPREFIX="s + prefix.string() + "\0LANG=C\0"s);

  // Arguments are the pid, the window's class and the folder to read instead of /proc.
  const ForegroundProgram p = DescribeProcess(42, "x.exe", proc.string());
  EXPECT_EQ(p.pid, 42);
  EXPECT_EQ(p.executable, "/usr/lib/wine/wine64");
  EXPECT_EQ(p.commandLine, (std::vector<std::string>{"C:\\Games\\X\\x.exe", "-windowed"}));
  EXPECT_EQ(p.workingFolder, (prefix / "drive_c" / "Games" / "X").string());
  // Drives are indexed by letter minus 'a' (c is 2, z is 25); a letter with no link in dosdevices
  // stays empty.
  EXPECT_EQ(p.drives['c' - 'a'], (prefix / "drive_c").string());
  EXPECT_EQ(p.drives['z' - 'a'], "/");
  EXPECT_EQ(p.drives['d' - 'a'], "");
  EXPECT_EQ(p.windowClass, "x.exe");

  // A process that is gone (or another user's) leaves only the window's class.
  const ForegroundProgram gone = DescribeProcess(43, "x.exe", proc.string());
  // Pid 43 has no folder under proc, so the result carries pid 0.
  EXPECT_EQ(gone.pid, 0);
  EXPECT_EQ(gone.windowClass, "x.exe");
}

TEST(FocusProc, commandLineAndEnvironment_images) {
  // Inner empty arguments are kept ("a", "", "b") while the two trailing empties are dropped.
  EXPECT_EQ(SplitCommandLine("a\0\0b\0\0\0"s), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitCommandLine(""s).empty());
  EXPECT_EQ(SplitCommandLine("no-terminator"s), (std::vector<std::string>{"no-terminator"}));
  // The name must match whole: WINEPREFIXX does not count as WINEPREFIX, so the later entry's
  // value is returned.
  EXPECT_EQ(EnvironmentValue("WINEPREFIXX=/a\0WINEPREFIX=/b\0"s, "WINEPREFIX"), "/b");
  EXPECT_EQ(EnvironmentValue("HOME=/h\0"s, "WINEPREFIX"), "");
}

// display, sway socket, Hyprland instance, runtime folder, Wayland display, desktop.
FocusEnvironment Env(std::string display, std::string sway, std::string hyprland,
                     std::string runtime, std::string wayland, std::string desktop) {
  FocusEnvironment e;
  e.display = std::move(display);
  e.swaySocket = std::move(sway);
  e.hyprlandInstance = std::move(hyprland);
  e.runtimeFolder = std::move(runtime);
  e.waylandDisplay = std::move(wayland);
  e.currentDesktop = std::move(desktop);
  return e;
}

TEST(FocusChoice, chooseFocusBackend_bySessionVariables) {
  // Each row pairs the session's variables with the backend expected for them.
  const struct {
    FocusEnvironment environment;
    FocusBackend expected;
  } cases[] = {
      {Env(":0", "", "", "", "", ""), FocusBackend::X11},
      {Env(":0", "/run/user/1/sway-ipc.sock", "", "", "wayland-1", "sway"), FocusBackend::Sway},
      {Env(":1", "", "abc", "/run/user/1", "wayland-1", "Hyprland"), FocusBackend::Hyprland},
      {Env(":1", "", "", "/run/user/1", "wayland-0", "KDE"), FocusBackend::Kwin},
      // GNOME on Wayland: XWayland's windows only.
      {Env(":1", "", "", "/run/user/1", "wayland-0", "GNOME"), FocusBackend::X11},
      {Env("", "", "", "/run/user/1", "wayland-0", "GNOME"), FocusBackend::None},
      {Env("", "", "", "", "", ""), FocusBackend::None},
  };
  for (const auto& c : cases) {
    // The streamed display and desktop identify the failing row.
    EXPECT_EQ(ChooseFocusBackend(c.environment), c.expected)
        << c.environment.display << " " << c.environment.currentDesktop;
  }
}

}  // namespace
}  // namespace qv::linux_focus
