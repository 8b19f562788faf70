/*
 * Checks the settings loader against real files in a temporary folder: how config.ini is created
 * from built-in defaults or from a shipped template, how the language file seeds it, how integers
 * are parsed, formatted and refused, which keys the single-key writers touch, and how folders are
 * resolved from environment inputs. Most tests load first and then read the written files back
 * byte for byte. The unwritable and unreadable cases check that values stay in memory and that
 * failed writes report false. The folder tests feed FolderInputs straight to ResolveFolders
 * without touching the disk.
 */
#include "base/settings.h"
#include "base/utf8_path.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/unreadable.h"

namespace qv {
namespace {

// Each test gets a fresh root with a data folder and a settings folder below it.
class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.folders.data = root_ / "data";
    settings_.folders.settings = root_ / "home" / "qv217r-config";
    // Only the data folder is created; the settings folder is left absent so the tests show that
    // loading creates it.
    std::filesystem::create_directories(settings_.folders.data);
  }

  // Parent folders are created so a file can be placed in a settings folder that a case has just
  // removed. Binary mode keeps "\r\n" exactly as given.
  static void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // Binary mode lets CRLF files be compared byte for byte.
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test::TempFolder folder_{"settings_test"};
  // This depends on folder_ being declared first, since members are built in declaration order.
  const std::filesystem::path root_ = folder_.Path();
  Settings settings_;
};

// The exact bytes written when no file exists: every key in this order with LF line ends. Later
// tests build their expectations from it.
constexpr const char* kFreshConfig =
    "[Setting]\n"
    "VID=3A5C\n"
    "PID=0217\n"
    "CurrentProfile=0\n"
    "Language=-1\n"
    "BatteryMaxVol=420\n"
    "BatteryMinVol=300\n"
    "BatteryDetectPercent=50\n"
    "BatteryValidMin=0\n"
    "BatteryValidMax=249\n"
    "BatteryLowPercent=15\n";

TEST_F(SettingsFiles, load_withoutAnyFileCreatesCompleteConfig) {
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_EQ(Read(settings_.folders.ConfigIni()), kFreshConfig);
  EXPECT_FALSE(std::filesystem::exists(settings_.folders.UserLanguageIni()));
  EXPECT_EQ(settings_.receiverVid, kDefaultReceiverVid);
  EXPECT_EQ(settings_.receiverPid, kDefaultReceiverPid);
  EXPECT_EQ(settings_.languageIndex, -1);
  EXPECT_EQ(settings_.deviceType, 0);
  EXPECT_EQ(settings_.batteryValidMax, 249);
  EXPECT_TRUE(settings_.webAddress.empty());
}

// The template keeps its comment, CRLF ends, its VID spelling "62a" and unknown keys. Its empty
// PID gets the default "0217", and the missing keys are appended after the existing ones in
// kFreshConfig's order.
TEST_F(SettingsFiles, load_copiesTemplateThenCompletesIt) {
  Write(settings_.folders.ConfigSetIni(),
        "; shipped\r\n[Setting]\r\nVID=62a\r\nPID=\r\nWWW=http://example.test\r\n"
        "Online=mailto:help@example.test\r\nExtra=kept\r\n");
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_EQ(settings_.receiverVid, 0x62A);
  EXPECT_EQ(settings_.receiverPid, kDefaultReceiverPid);
  EXPECT_EQ(settings_.webAddress, "http://example.test");
  EXPECT_EQ(settings_.supportAddress, "mailto:help@example.test");
  EXPECT_EQ(Read(settings_.folders.ConfigIni()),
            "; shipped\r\n[Setting]\r\nVID=62a\r\nPID=0217\r\nWWW=http://example.test\r\n"
            "Online=mailto:help@example.test\r\nExtra=kept\r\nCurrentProfile=0\r\nLanguage=-1\r\n"
            "BatteryMaxVol=420\r\nBatteryMinVol=300\r\nBatteryDetectPercent=50\r\n"
            "BatteryValidMin=0\r\nBatteryValidMax=249\r\nBatteryLowPercent=15\r\n");
  // The copy is completed; the template itself still holds the empty PID.
  EXPECT_TRUE(Read(settings_.folders.ConfigSetIni()).find("PID=\r\n") != std::string::npos)
      << "the template is never written";
}

// Stored values are read as they are and left in the file. A non-integer value then fails the load
// and names its key.
TEST_F(SettingsFiles, batteryLowPercent_storedValueWinsAndDetectPercentIsLeftAlone) {
  Write(settings_.folders.ConfigIni(),
        "[Setting]\nBatteryDetectPercent=35\nBatteryLowPercent=20\n");
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_EQ(settings_.batteryLowPercent, 20);
  EXPECT_EQ(settings_.batteryDetectPercent, 35);
  const std::string written = Read(settings_.folders.ConfigIni());
  EXPECT_NE(written.find("BatteryDetectPercent=35\n"), std::string::npos) << written;
  EXPECT_NE(written.find("BatteryLowPercent=20\n"), std::string::npos) << written;
  Write(settings_.folders.ConfigIni(), "[Setting]\nBatteryLowPercent=low\n");
  const SettingsResult result = LoadSettings(settings_);
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error().key, "BatteryLowPercent");
}

// An existing config.ini means the template is not read at all: 3 from config wins over 1 from the
// template.
TEST_F(SettingsFiles, load_neverOverwritesExistingConfig) {
  Write(settings_.folders.ConfigSetIni(), "[Setting]\nCurrentProfile=1\n");
  Write(settings_.folders.ConfigIni(), "[Setting]\nCurrentProfile=3\n");
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_EQ(settings_.activeProfile, 3);
}

// A fresh load writes no FollowGame key, and SaveFollowGame appends one. Only the exact text "1"
// reads as true; "0", "2" and "yes" all read as false.
TEST_F(SettingsFiles, followGame_offUnlessOneAndKeptOnlyWhenSwitched) {
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_FALSE(settings_.followGame);
  ASSERT_TRUE(SaveFollowGame(settings_, true));
  EXPECT_EQ(Read(settings_.folders.ConfigIni()), std::string(kFreshConfig) + "FollowGame=1\n");
  // The flag is cleared in memory so the reload proves that true came from the file.
  settings_.followGame = false;
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_TRUE(settings_.followGame);
  for (const char* value : {"0", "2", "yes"}) {
    Write(settings_.folders.ConfigIni(), std::string("[Setting]\nFollowGame=") + value + "\n");
    ASSERT_TRUE(LoadSettings(settings_).Ok()) << value;
    EXPECT_FALSE(settings_.followGame) << value;
  }
}

// Language and DeviceType come from the user language file and are copied into config.ini.
// DeviceType 1 picks Online1 as the support address, while 2 and 0 pick Online. An empty language
// file yields -1 and 0, which are written back to the respective files.
TEST_F(SettingsFiles, languageIni_seedsConfigAndChoosesSupportKey) {
  struct Case {
    const char* languageIni;
    int language;
    int deviceType;
    const char* support;
  };
  const Case cases[] = {
      {"[Setting]\nLanguage=5\nDeviceType=1\n", 5, 1, "one"},
      {"[Setting]\nLanguage=2\nDeviceType=2\n", 2, 2, "plain"},
      {"[Setting]\n", -1, 0, "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languageIni);
    // The settings folder is wiped so files from the previous case do not carry over.
    std::filesystem::remove_all(settings_.folders.settings);
    Write(settings_.folders.UserLanguageIni(), c.languageIni);
    Write(settings_.folders.ConfigIni(), "[Setting]\nOnline1=one\nOnline=plain\n");
    ASSERT_TRUE(LoadSettings(settings_).Ok());
    EXPECT_EQ(settings_.languageIndex, c.language);
    EXPECT_EQ(settings_.deviceType, c.deviceType);
    EXPECT_EQ(settings_.supportAddress, c.support);
    const IniFile config = IniFile::Parse(Read(settings_.folders.ConfigIni()));
    EXPECT_EQ(config.Get("Setting", "Language"), std::to_string(c.language));
    const IniFile language = IniFile::Parse(Read(settings_.folders.UserLanguageIni()));
    EXPECT_EQ(language.Get("Setting", "DeviceType"), std::to_string(c.deviceType));
  }
}

// The shipped language file is read only while no user file exists, and it is left byte-identical.
// Once a user file is present, its value wins.
TEST_F(SettingsFiles, languageIni_userFileWinsAndShippedFileIsNeverWritten) {
  Write(settings_.folders.ShippedLanguageIni(), "[Setting]\nLanguage=7\n");
  ASSERT_TRUE(LoadLanguageIni(settings_).Ok());
  EXPECT_EQ(settings_.languageIndex, 7);
  EXPECT_EQ(Read(settings_.folders.ShippedLanguageIni()), "[Setting]\nLanguage=7\n");

  Write(settings_.folders.UserLanguageIni(), "[Setting]\nLanguage=4\n");
  ASSERT_TRUE(LoadLanguageIni(settings_).Ok());
  EXPECT_EQ(settings_.languageIndex, 4);
}

TEST_F(SettingsFiles, load_invalidIntegerNamesFileKeyAndValue) {
  struct Case {
    std::filesystem::path (Folders::*file)() const;
    const char* text;
    const char* key;
    const char* value;
  };
  // Hex keys refuse "zz" and a "0x" prefix; decimal keys refuse "3.5" and a value past the int
  // range.
  const Case cases[] = {
      {&Folders::ConfigIni, "[Setting]\nVID=zz\n", "VID", "zz"},
      {&Folders::ConfigIni, "[Setting]\nPID=0x0217\n", "PID", "0x0217"},
      {&Folders::ConfigIni, "[Setting]\nBatteryMinVol=3.5\n", "BatteryMinVol", "3.5"},
      {&Folders::ConfigIni, "[Setting]\nCurrentProfile=99999999999\n", "CurrentProfile",
       "99999999999"},
      {&Folders::UserLanguageIni, "[Setting]\nLanguage=english\n", "Language", "english"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove_all(settings_.folders.settings);
    const auto path = (settings_.folders.*c.file)();
    Write(path, c.text);
    const SettingsResult result = LoadSettings(settings_);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().file, path);
    EXPECT_EQ(result.Error().key, c.key);
    EXPECT_EQ(result.Error().value, c.value);
    // The message must carry the path, the key and the raw value so the user can find the bad
    // line.
    const std::string message = result.Error().Message();
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.key), std::string::npos) << message;
    EXPECT_NE(message.find(c.value), std::string::npos) << message;
  }
}

// "FFFFFFFF" parses as a hex int (-1) and "13A5C" as 0x13A5C, but both lie outside 0..0xFFFF. They
// are refused with NotAUsbId rather than cut down, and receiverVid stays at its default.
TEST_F(SettingsFiles, receiverIds_beyond16BitsAreRefusedWithTheirOwnMessage) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"[Setting]\nVID=13A5C\n", "VID", "13A5C"},
      {"[Setting]\nVID=3A5C\nPID=FFFFFFFF\n", "PID", "FFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(settings_.folders.ConfigIni(), c.text);
    const SettingsResult result = LoadSettings(settings_);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().key, c.key);
    EXPECT_EQ(result.Error().reason, SettingsError::Reason::NotAUsbId);
    const std::string message = result.Error().Message();
    EXPECT_NE(message.find(std::string("\"") + c.value + "\" of \"" + c.key + "\" is not a 16-bit"),
              std::string::npos)
        << message;
    // Nothing cut down to a different device's id.
    EXPECT_EQ(settings_.receiverVid, kDefaultReceiverVid);
  }
  // Both ends of the 16-bit range are accepted.
  Write(settings_.folders.ConfigIni(), "[Setting]\nVID=FFFF\nPID=0\n");
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_EQ(settings_.receiverVid, 0xFFFF);
  EXPECT_EQ(settings_.receiverPid, 0);
}

// VID is read before PID, so the missing VID is appended with its default. PID then fails, and no
// key after it gets written.
TEST_F(SettingsFiles, load_stopsAtInvalidValueWithoutWritingLaterKeys) {
  Write(settings_.folders.ConfigIni(), "[Setting]\nPID=nope\n");
  ASSERT_FALSE(LoadSettings(settings_).Ok());
  EXPECT_EQ(Read(settings_.folders.ConfigIni()), "[Setting]\nPID=nope\nVID=3A5C\n");
}

// Values past the slots, negative values or INT_MAX are no error; they just select profile 0.
TEST_F(SettingsFiles, currentProfile_outsideSlotsFallsBackToFirst) {
  for (const char* value : {"5", "-1", "2147483647"}) {
    Write(settings_.folders.ConfigIni(), std::string("[Setting]\nCurrentProfile=") + value + "\n");
    ASSERT_TRUE(LoadSettings(settings_).Ok());
    EXPECT_EQ(settings_.activeProfile, 0) << value;
  }
}

// Hex takes up to 8 digits with no sign or prefix, and a 32-bit pattern wraps ("FFFFFFFF" gives
// -1). Decimal takes an optional sign and the full int range, with no exponent or inner space.
TEST(SettingsInt, parseAndFormat_matchFileForms) {
  struct Case {
    const char* text;
    bool hex;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"62a", true, 0x62A},
      {"3A5C", true, 0x3A5C},
      {"FFFFFFFF", true, -1},
      {"100000000", true, {}},
      {"0x10", true, {}},
      {"-5", true, {}},
      {"", true, {}},
      {"-1", false, -1},
      {"+7", false, 7},
      {"2147483647", false, 2147483647},
      {"-2147483648", false, INT32_MIN},
      {"2147483648", false, {}},
      {"1e3", false, {}},
      {"-", false, {}},
      {"12 3", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSettingsInt(c.text, c.hex), c.value) << c.text;
  }
  // Hex is written in upper case and padded to at least 4 digits ("62A" becomes "062A"); longer
  // values are not cut ("12345").
  EXPECT_EQ(FormatSettingsInt(0x62A, true), "062A");
  EXPECT_EQ(FormatSettingsInt(0x3A5C, true), "3A5C");
  EXPECT_EQ(FormatSettingsInt(0x12345, true), "12345");
  EXPECT_EQ(FormatSettingsInt(-1, false), "-1");
}

// With no file, an int read returns true with the default, a string read returns false with the
// default, and both writes return without effect.
TEST(SettingsAccess, absentFile_readsDefaultAndWritesNothing) {
  int out = 0;
  EXPECT_TRUE(ReadIniInt(nullptr, "Setting", "DPI", out, -1, false));
  EXPECT_EQ(out, -1);
  std::string text;
  EXPECT_FALSE(ReadIniString(nullptr, "Setting", "WWW", text, "x"));
  EXPECT_EQ(text, "x");
  WriteIniInt(nullptr, "Setting", "DPI", 1, false);
  WriteIniString(nullptr, "Setting", "WWW", "y");
}

// A missing key makes ReadIniString return false. Its default is stored in the file's ini only
// when non-empty: WWW stays absent, while Online becomes "fallback".
TEST_F(SettingsFiles, readIniString_writesBackOnlyNonEmptyDefaults) {
  SettingsFile file(settings_.folders.settings / "x.ini");
  std::string out;
  EXPECT_FALSE(ReadIniString(&file, "Setting", "WWW", out, ""));
  EXPECT_FALSE(ReadIniString(&file, "Setting", "Online", out, "fallback"));
  EXPECT_EQ(out, "fallback");
  EXPECT_EQ(file.Ini().Get("Setting", "WWW"), std::nullopt);
  EXPECT_EQ(file.Ini().Get("Setting", "Online"), "fallback");
}

TEST_F(SettingsFiles, writers_updateOnlyTheirKey) {
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  // The second argument is taken when it is a slot. A non-slot 7 still returns true and changes
  // nothing. A negative value falls back to the third argument, 2.
  ASSERT_TRUE(SetActiveProfile(settings_, 3, 0));
  ASSERT_TRUE(SetActiveProfile(settings_, 7, 0));  // not a slot: nothing changes
  EXPECT_EQ(settings_.activeProfile, 3);
  ASSERT_TRUE(SetActiveProfile(settings_, -1, 2));  // negative: the current profile
  EXPECT_EQ(settings_.activeProfile, 2);
  ASSERT_TRUE(SaveLanguage(settings_, 12));
  std::string expected = kFreshConfig;
  // Here 16 and 11 are the lengths of "CurrentProfile=0" and "Language=-1". Only these two lines
  // may differ from a fresh config.
  expected.replace(expected.find("CurrentProfile=0"), 16, "CurrentProfile=2");
  expected.replace(expected.find("Language=-1"), 11, "Language=12");
  EXPECT_EQ(Read(settings_.folders.ConfigIni()), expected);
}

// Reading creates currentDpi.ini holding -1. The value is zeroed in memory before reloading, so
// the 4 must come from the file.
TEST_F(SettingsFiles, currentDpi_createdOnReadAndSaved) {
  ASSERT_TRUE(LoadCurrentDpi(settings_).Ok());
  EXPECT_EQ(settings_.lastReportedDpi, -1);
  EXPECT_EQ(Read(settings_.folders.CurrentDpiIni()), "[Setting]\nDPI=-1\n");
  ASSERT_TRUE(SaveCurrentDpi(settings_, 4));
  settings_.lastReportedDpi = 0;
  ASSERT_TRUE(LoadCurrentDpi(settings_).Ok());
  EXPECT_EQ(settings_.lastReportedDpi, 4);
}

// The load still succeeds with defaults in memory. Saves return false, yet SaveLanguage still sets
// languageIndex in memory.
TEST_F(SettingsFiles, unwritableFolder_keepsValuesInMemory) {
  // A file where the folder should be: nothing can be created below it, even by root.
  Write(root_ / "blocked", "");
  settings_.folders.settings = root_ / "blocked" / "qv217r-config";
  EXPECT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_EQ(settings_.receiverVid, kDefaultReceiverVid);
  EXPECT_EQ(settings_.batteryMaxVol, 420);
  EXPECT_FALSE(SaveLanguage(settings_, 3));
  EXPECT_EQ(settings_.languageIndex, 3);
  EXPECT_FALSE(SaveCurrentDpi(settings_, 2));
}

// Loading succeeds on defaults and leaves the directory in place. Writers to config.ini then
// return false instead of replacing it.
TEST_F(SettingsFiles, unreadableConfig_isNeverReplacedByDefaults) {
  // A folder where config.ini should be stands for any file that cannot be read.
  std::filesystem::create_directories(settings_.folders.ConfigIni() / "keep");
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  EXPECT_EQ(settings_.receiverPid, kDefaultReceiverPid);
  EXPECT_TRUE(std::filesystem::is_directory(settings_.folders.ConfigIni() / "keep"));
  // A write that did not happen is not reported as done.
  EXPECT_FALSE(SetActiveProfile(settings_, 2, 0));
  EXPECT_FALSE(SaveLanguage(settings_, 3));
}

// A copy is loaded while config.ini cannot be read. Writes to config.ini must fail, while the DPI
// save, which goes to its own file, must succeed. The file's bytes are unchanged afterwards.
TEST_F(SettingsFiles, unreadableConfig_writesFailAndLeaveTheFile) {
  const std::string mine = "[Setting]\nCurrentProfile=1\nOwn=kept\n";
  Write(settings_.folders.ConfigIni(), mine);
  const bool verdict = test::WithUnreadableFile(root_, settings_.folders.ConfigIni(), [&] {
    Settings inner = settings_;
    return LoadSettings(inner).Ok() && !SetActiveProfile(inner, 3, 0) && !SaveLanguage(inner, 2) &&
           SaveCurrentDpi(inner, 4);
  });
  EXPECT_TRUE(verdict);
  EXPECT_EQ(Read(settings_.folders.ConfigIni()), mine);
}

// An absolute path on this platform ("/x" on Linux, "C:\\x" on Windows).
std::filesystem::path Abs(std::string_view relative) {
  // The root of the temp directory gives an absolute path that is valid on either platform.
  return std::filesystem::temp_directory_path().root_path() / relative;
}

// Each input stays set, so every line checks that its source overrides those before it. Settings
// are taken from the option, then the config variable, then an absolute XDG_CONFIG_HOME, then
// HOME/.config. Data comes from the data variable, else ../share beside the executable. Without
// HOME there is no result.
TEST(Folders, resolve_installTreeFollowsOverridesInOrder) {
  FolderInputs in;
  in.executableDir = Abs("opt/qv/bin");
  in.home = Utf8FromPath(Abs("home/u"));
  auto f = ResolveFolders(in);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->settings, Abs("home/u/.config/qv217r-config"));
  EXPECT_EQ(f->data, Abs("opt/qv/share/qv217r-config"));

  in.xdgConfigHome = "relative/ignored";
  EXPECT_EQ(ResolveFolders(in)->settings, Abs("home/u/.config/qv217r-config"));
  in.xdgConfigHome = Utf8FromPath(Abs("xdg"));
  EXPECT_EQ(ResolveFolders(in)->settings, Abs("xdg/qv217r-config"));
  in.configDirVariable = Utf8FromPath(Abs("env-dir"));
  EXPECT_EQ(ResolveFolders(in)->settings, Abs("env-dir"));
  in.configDirOption = Utf8FromPath(Abs("option-dir"));
  EXPECT_EQ(ResolveFolders(in)->settings, Abs("option-dir"));
  in.dataDirVariable = Utf8FromPath(Abs("data-dir"));
  EXPECT_EQ(ResolveFolders(in)->data, Abs("data-dir"));

  FolderInputs nowhere;
  nowhere.executableDir = Abs("x");
  EXPECT_FALSE(ResolveFolders(nowhere).has_value());
}

// In this layout, settings go under APPDATA and data defaults to the executable's folder. Without
// APPDATA there is no result, even with HOME and XDG set.
TEST(Folders, resolve_programFolderKeepsDataBesideTheProgramAndSettingsInAppData) {
  struct Case {
    std::string appData, configVariable, configOption, dataVariable;
    std::optional<std::string> settings;  // relative to Abs(""); nullopt: no folder
    std::string data;
  };
  const Case cases[] = {
      {"AppData", "", "", "", "AppData/qv217r-config", "Program/qv"},
      // HOME and XDG_CONFIG_HOME mean nothing here: without APPDATA there is no folder.
      {"", "", "", "", std::nullopt, ""},
      {"AppData", "env-dir", "", "", "env-dir", "Program/qv"},
      {"AppData", "env-dir", "option-dir", "data-dir", "option-dir", "data-dir"},
      // Non-ASCII names survive as UTF-8 (a user named Анна).
      {"Users/\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0", "", "", "",
       "Users/\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0/qv217r-config", "Program/qv"},
  };
  for (const Case& c : cases) {
    FolderInputs in;
    in.layout = FolderLayout::ProgramFolder;
    in.executableDir = Abs("Program/qv");
    in.home = Utf8FromPath(Abs("home/u"));
    in.xdgConfigHome = Utf8FromPath(Abs("xdg"));
    // Empty strings stay empty so unset inputs remain unset instead of becoming the root.
    const auto abs = [](const std::string& s) { return s.empty() ? "" : Utf8FromPath(Abs(s)); };
    in.appData = abs(c.appData);
    in.configDirVariable = abs(c.configVariable);
    in.configDirOption = abs(c.configOption);
    in.dataDirVariable = abs(c.dataVariable);
    const auto f = ResolveFolders(in);
    SCOPED_TRACE(c.appData + "|" + c.configVariable + "|" + c.configOption);
    ASSERT_EQ(f.has_value(), c.settings.has_value());
    if (!f) continue;
    // Paths are normalized, and settings are compared as UTF-8 text so non-ASCII folder names must
    // match exactly.
    EXPECT_EQ(Utf8FromPath(f->settings.lexically_normal()),
              Utf8FromPath(PathFromUtf8(abs(*c.settings)).lexically_normal()));
    EXPECT_EQ(f->data.lexically_normal(), PathFromUtf8(abs(c.data)).lexically_normal());
  }
}

}  // namespace
}  // namespace qv
