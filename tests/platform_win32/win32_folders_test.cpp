// Where the Windows program keeps its files, from the environment as Windows gives it, and
// paths outside the ANSI code page from the command line to the disk and back.

#include "platform/win32/win32_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/utf8_path.h"
#include "ctl/tool.h"
#include "platform/win32/wide_text.h"
#include "profiles/profile_files.h"
#include "support/no_signals.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

// "Профили ✓": Cyrillic and a symbol, in no single ANSI code page.
constexpr const char* kUnicodeFolder =
    "\xd0\x9f\xd1\x80\xd0\xbe\xd1\x84\xd0\xb8\xd0\xbb\xd0\xb8 \xe2\x9c\x93";

// Sets the variables for one test and restores them after it.
class Environment {
 public:
  // Saves the variable's current value before changing it, so the destructor can put it back; an
  // empty value removes the variable instead of setting it to an empty string.
  void Set(const wchar_t* name, const std::string& utf8) {
    saved_.push_back({name, win32::EnvironmentVariable(name)});
    SetEnvironmentVariableW(name, utf8.empty() ? nullptr : win32::WideFromUtf8(utf8).c_str());
  }
  // Restores in the reverse order of Set, so if one name was set twice, the value saved first (the
  // one from before the test) is written last and wins; a saved empty value removes the variable
  // again.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      SetEnvironmentVariableW(
          it->first, it->second.empty() ? nullptr : win32::WideFromUtf8(it->second).c_str());
    }
  }

 private:
  // Each variable's name and its earlier value as UTF-8; the names passed here are string
  // literals, so the pointers outlive this object.
  std::vector<std::pair<const wchar_t*, std::string>> saved_;
};

TEST(Win32Folders, environment_namesTheFoldersInOrder) {
  test::TempFolder root("qv-folders");
  const std::string appData = Utf8FromPath(root.Path() / "Roaming" / kUnicodeFolder);
  const std::string configVariable = Utf8FromPath(root / "from-variable");
  const std::string dataVariable = Utf8FromPath(root / "data");
  struct Case {
    std::string appData, configVariable, dataVariable, option;
    std::optional<std::filesystem::path> settings;
    std::filesystem::path data;  // empty: the executable's folder
  };
  // In order: only APPDATA gives a settings folder under it, with data in the executable's folder;
  // nothing set gives no folders at all; both variables override APPDATA; a command-line option
  // beats the config variable.
  const Case cases[] = {
      {appData, "", "", "", PathFromUtf8(appData) / "qv217r-config", {}},
      {"", "", "", "", std::nullopt, {}},
      {appData, configVariable, dataVariable, "", PathFromUtf8(configVariable),
       PathFromUtf8(dataVariable)},
      {appData,
       configVariable,
       "",
       Utf8FromPath(root / kUnicodeFolder),
       PathFromUtf8(Utf8FromPath(root / kUnicodeFolder)),
       {}},
  };
  // A fresh Environment for each case restores the variables at the end of that iteration, and
  // every case sets all three, so no value carries over from the case before.
  for (const Case& c : cases) {
    Environment env;
    env.Set(L"APPDATA", c.appData);
    env.Set(L"QV217R_CONFIG_DIR", c.configVariable);
    env.Set(L"QV217R_DATA_DIR", c.dataVariable);
    SCOPED_TRACE(c.appData + " | " + c.configVariable + " | " + c.option);
    const auto folders = ResolveFolders(win32::FolderInputsFromWindows(c.option));
    // A case with no expected settings folder expects ResolveFolders to fail, and the continue
    // skips the comparisons.
    ASSERT_EQ(folders.has_value(), c.settings.has_value());
    if (!folders) continue;
    EXPECT_EQ(folders->settings, *c.settings);
    EXPECT_EQ(folders->data, c.data.empty() ? win32::ExecutableFolder() : c.data);
  }
}

TEST(Win32Folders, executableFolder_holdsThisTest) {
  const auto folder = win32::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "platform_win32_test.exe"));
}

// Export and import through the command-line tool's own parsing, as a user types the names.
TEST(Win32Folders, unicodeFolder_profileExportAndImportRoundTrip) {
  test::TempFolder root("qv-unicode");
  const std::filesystem::path folder = root.Path() / PathFromUtf8(kUnicodeFolder);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  test::NoSignals signals;
  const ctl::ToolPlatform platform{.executableFolder = win32::ExecutableFolder(),
                                   .folderInputs = win32::FolderInputsFromWindows,
                                   .makeLoop = {},
                                   .makeHid = {},
                                   .accessRule = {},
                                   .pointerSettings = {},
                                   .layoutKeyNames = {},
                                   .signals = signals,
                                   .handToRunningApp = {}};
  const std::string settings = Utf8FromPath(folder / "settings");
  const std::string file = Utf8FromPath(folder / "mine.pro");
  // Slot 2 gets a name of its own, so that the import is seen in slot 4.
  Settings before;
  before.folders = {.data = win32::ExecutableFolder(), .settings = folder / "settings"};
  // Loads the settings from the Unicode folder before the store is made, so the store writes its
  // slots under that folder.
  ASSERT_TRUE(LoadSettings(before).Ok());
  {
    ProfileStore store(before);
    (void)store.Load(kAllSlots);
    // The table counts from zero while the tool's slots count from one: slot 2 is index 1 and slot
    // 4 is index 3.
    store.Table()[1].SetName(u"\u041f\u0440\u043e\u0444\u0438\u043b\u044c \u2713");
    ASSERT_TRUE(store.Save(1).Ok());
  }
  // Puts "--config-dir" and the folder in front of every command, so export and import use the
  // same settings; anything written to err fails the test.
  const auto run = [&](std::vector<std::string> args) {
    std::ostringstream out, err;
    args.insert(args.begin(), {"--config-dir", settings});
    const int status = ctl::RunTool(platform, args, out, err);
    EXPECT_EQ(err.str(), "");
    return status;
  };
  ASSERT_EQ(run({"profile", "export", "--slot", "2", file}), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "mine.pro"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "settings" / "config"));
  ASSERT_EQ(run({"profile", "import", "--slot", "4", file}), 0);

  // Starts from the same folders and reads the settings again from disk, since the tool's import
  // changed them after `before` was loaded.
  Settings after = before;
  ASSERT_TRUE(LoadSettings(after).Ok());
  ProfileStore store(after);
  (void)store.Load(kAllSlots);
  EXPECT_EQ(store.Table()[3].Name(), u"\u041f\u0440\u043e\u0444\u0438\u043b\u044c \u2713");
  // The imported slot holds the same bytes as the exported one, not only the same name.
  EXPECT_EQ(store.Table()[3].Bytes(), store.Table()[1].Bytes());
}

}  // namespace
}  // namespace qv
