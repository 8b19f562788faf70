/*
 * Checks GamePathNames, MatchingSlot and WineUnixPath against programs built by hand: native Linux
 * processes, Wine processes whose arguments are turned into Unix paths through a prefix's drive
 * map and working folder, Windows processes whose names compare without regard to case, and
 * windows known only by their class. Resolve maps two link paths to their targets, so cases can
 * show that a game path and a program reached through different links still match. Each builder
 * sets only the fields its kind of program uses and leaves the rest default.
 */
#include "profiles/game_match.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qv {
namespace {

// The links of a small file system: the Steam folder reached through ~/.steam, and a game
// started through a link in ~/bin.
std::string Resolve(const std::string& path) {
  static const std::map<std::string, std::string> links = {
      {"/home/u/bin/arena", "/opt/arena/arena"},
      {"/home/u/.steam/steam/steamapps/common/Arena/arena.exe",
       "/home/u/.local/share/Steam/steamapps/common/Arena/arena.exe"},
  };
  // Only the two listed paths are links; any other path comes back unchanged.
  const auto it = links.find(path);
  return it == links.end() ? path : it->second;
}

// The prefix's dosdevices links, as /proc reading resolves them.
WineDrives PrefixDrives(const std::string& prefix) {
  WineDrives drives;
  drives['c' - 'a'] = prefix + "/drive_c";
  drives['z' - 'a'] = "/";
  return drives;
}

// Every native case shares pid 10 and the single argument "arena", so the native rows differ only
// in executable.
ForegroundProgram Native(std::string exe) {
  ForegroundProgram p;
  p.pid = 10;
  p.executable = std::move(exe);
  p.commandLine = {"arena"};
  return p;
}

ForegroundProgram Wine(std::vector<std::string> commandLine,
                       const std::string& prefix = "/home/u/.wine") {
  ForegroundProgram p;
  p.pid = 20;
  p.executable = "/usr/lib/wine/wine64";
  p.commandLine = std::move(commandLine);
  p.workingFolder = "/home/u/.wine/drive_c/Games/X";
  // Only C: follows the prefix argument; the working folder stays in the default prefix, so a
  // relative x.exe resolves under /home/u/.wine/drive_c/Games/X whatever the prefix.
  p.drives = PrefixDrives(prefix);
  return p;
}

// A Windows process: its image name as the system gives it.
ForegroundProgram Windows(std::string image) {
  ForegroundProgram p;
  p.pid = 30;
  p.executable = std::move(image);
  // With this flag "c:\games\x\X.EXE" matches the game path "C:\Games\X\x.exe".
  p.namesIgnoreCase = true;
  return p;
}

// A window whose process cannot be found.
ForegroundProgram ByClass(std::string windowClass) {
  ForegroundProgram p;
  // With no pid or executable, only the class is left to compare with the game path's file name;
  // "X.exe" still matches .../x.exe, so that comparison ignores case.
  p.windowClass = std::move(windowClass);
  return p;
}

// name labels a failing check; matches is the answer GamePathNames must give.
struct MatchCase {
  const char* name;
  std::string gamePath;
  ForegroundProgram program;
  bool matches;
};

TEST(GameMatch, gamePathNames_table) {
  // Native paths keep their case but are normalised first, so /opt/arena/../arena/./arena matches.
  // An argument on an unmapped drive (D:) matches nothing. In the Proton row the steam.exe
  // argument does not match; the second argument does, once Resolve turns its ~/.steam path into
  // the game path.
  const MatchCase cases[] = {
      {"native executable", "/opt/arena/arena", Native("/opt/arena/arena"), true},
      {"native other program", "/opt/arena/arena", Native("/usr/bin/xterm"), false},
      {"native path through a link", "/home/u/bin/arena", Native("/opt/arena/arena"), true},
      {"native path differs in case", "/opt/Arena/arena", Native("/opt/arena/arena"), false},
      {"native path not normal", "/opt/arena/../arena/./arena", Native("/opt/arena/arena"), true},
      {"empty game path", "", Native("/opt/arena/arena"), false},
      {"wine C: command line, Unix game path", "/home/u/.wine/drive_c/Games/X/x.exe",
       Wine({"C:\\Games\\X\\x.exe"}), true},
      {"wine Z: command line", "/home/u/games/x.exe", Wine({"Z:\\home\\u\\games\\x.exe"}), true},
      {"wine relative command line", "/home/u/.wine/drive_c/Games/X/x.exe", Wine({"x.exe"}), true},
      {"wine exe name in other case", "/home/u/.wine/drive_c/Games/X/X.EXE",
       Wine({"C:\\Games\\X\\x.exe"}), true},
      {"game path written on Windows", "C:\\Games\\X\\x.exe",
       Wine({"C:\\games\\x\\X.exe", "-windowed"}), true},
      {"game path written on Windows, other prefix", "C:\\Games\\X\\x.exe",
       Wine({"Z:\\home\\u\\.wine\\drive_c\\Games\\Y\\x.exe"}), false},
      {"wine other program", "/home/u/.wine/drive_c/Games/X/x.exe", Wine({"C:\\Games\\X\\y.exe"}),
       false},
      {"wine unmapped drive", "/home/u/.wine/drive_c/Games/X/x.exe", Wine({"D:\\x.exe"}), false},
      {"proton launcher names the game through the Steam link",
       "/home/u/.local/share/Steam/steamapps/common/Arena/arena.exe",
       Wine({"C:\\windows\\system32\\steam.exe",
             "Z:\\home\\u\\.steam\\steam\\steamapps\\common\\Arena\\arena.exe", "-dx11"},
            "/home/u/.local/share/Steam/steamapps/compatdata/42/pfx"),
       true},
      {"proton prefix's own C:", "C:\\Games\\X\\x.exe",
       Wine({"C:\\Games\\X\\x.exe"}, "/home/u/.local/share/Steam/steamapps/compatdata/42/pfx"),
       true},
      {"windows image name in other case", "C:\\Games\\X\\x.exe", Windows("c:\\games\\x\\X.EXE"),
       true},
      {"windows other image", "C:\\Games\\X\\x.exe", Windows("C:\\Games\\Y\\x.exe"), false},
      {"no process: window class", "/home/u/.wine/drive_c/Games/X/x.exe", ByClass("X.exe"), true},
      {"no process: Windows path and class", "C:\\Games\\X\\x.exe", ByClass("x.exe"), true},
      {"no process: other class", "/opt/arena/arena", ByClass("xterm"), false},
      {"no process, no class", "/opt/arena/arena", ByClass(""), false},
  };
  for (const MatchCase& c : cases) {
    // The row's name goes into the failure message, so a failure inside the loop shows which case
    // it was.
    EXPECT_EQ(GamePathNames(c.gamePath, c.program, Resolve), c.matches) << c.name;
  }
}

TEST(GameMatch, matchingSlot_lowestSlotWins) {
  // Slots 2 and 4 hold the same path and slot 3 reaches it through a link. The result 2 shows the
  // lowest matching index wins, and the empty slot 0 does not match.
  const std::vector<std::string> paths = {"", "/opt/other", "/opt/arena/arena", "/home/u/bin/arena",
                                          "/opt/arena/arena"};
  EXPECT_EQ(MatchingSlot(paths, Native("/opt/arena/arena"), Resolve), 2);
  EXPECT_EQ(MatchingSlot(paths, Native("/usr/bin/xterm"), Resolve), std::nullopt);
}

TEST(GameMatch, wineUnixPath_drivesAndFolders) {
  const WineDrives drives = PrefixDrives("/p");
  // Drive letters are read in either case, and .. is folded: c:\a\..\b.exe gives /p/drive_c/b.exe.
  // A path with no drive is joined to the working folder. A rooted path without a drive, an
  // unmapped letter, or a relative path with an empty working folder gives nullopt.
  EXPECT_EQ(WineUnixPath("c:\\a\\..\\b.exe", drives, "/w"), "/p/drive_c/b.exe");
  EXPECT_EQ(WineUnixPath("Z:\\tmp\\b.exe", drives, "/w"), "/tmp/b.exe");
  EXPECT_EQ(WineUnixPath("sub\\b.exe", drives, "/w"), "/w/sub/b.exe");
  EXPECT_EQ(WineUnixPath("\\b.exe", drives, "/w"), std::nullopt);
  EXPECT_EQ(WineUnixPath("q:\\b.exe", drives, "/w"), std::nullopt);
  EXPECT_EQ(WineUnixPath("b.exe", drives, ""), std::nullopt);
}

}  // namespace
}  // namespace qv
