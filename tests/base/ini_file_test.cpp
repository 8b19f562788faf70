/*
 * Tests IniFile: a table of lookups, a pseudorandom check that parsing and writing back keeps
 * every byte, key and section order, a table of writes, and loading and saving in a temporary
 * folder. Each write case is also parsed again, so what Set wrote must read back.
 */
#include "base/ini_file.h"
#include "support/temp_folder.h"
#include "support/needs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qv {
namespace {

struct ReadCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

// Each case parses its text and looks one key up. nullopt means the key must not be found, as when
// it sits in a later duplicate section or behind a semicolon.
TEST(IniFile, get_followsProfileFunctionSemantics) {
  const ReadCase cases[] = {
      {"plain", "[Setting]\nVID=3A5C\n", "Setting", "VID", "3A5C"},
      {"section case", "[SETTING]\nVID=1\n", "setting", "VID", "1"},
      {"key case", "[Setting]\nvid=2\n", "Setting", "ViD", "2"},
      {"trimmed names and value", "  [ Setting ]  \n  VID  =   7  \n", "Setting", "VID", "7"},
      {"double quotes", "[S]\nWWW=\"http://a b\"\n", "S", "WWW", "http://a b"},
      {"single quotes", "[S]\nk='x'\n", "S", "k", "x"},
      {"unmatched quote kept", "[S]\nk=\"x\n", "S", "k", "\"x"},
      {"empty value", "[S]\nk=\n", "S", "k", ""},
      {"equals in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"first of two keys", "[S]\nk=1\nk=2\n", "S", "k", "1"},
      {"first of two sections", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "1"},
      {"key only in second section", "[S]\n[S]\nk=2\n", "S", "k", std::nullopt},
      {"other section", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
      {"no section", "k=1\n", "S", "k", std::nullopt},
      {"comment line", "[S]\n;k=1\n", "S", "k", std::nullopt},
      {"a hash starts a key, not a comment", "[S]\n#k=1\n", "S", "#k", "1"},
      {"crlf", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"byte order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
      {"utf-8 value", "[S]\nname=Prof\xC3\xADl \xE4\xB8\xAD\n", "S", "name",
       "Prof\xC3\xADl \xE4\xB8\xAD"},
      {"no final newline", "[S]\nk=v", "S", "k", "v"},
  };
  // The case name is streamed into a failure message, so a failing row can be told apart from the
  // others.
  for (const ReadCase& c : cases) {
    EXPECT_EQ(IniFile::Parse(c.text).Get(c.section, c.key), c.expected) << c.name;
  }
}

// Reading and writing back without a change gives the same bytes, whatever the text holds.
TEST(IniFile, text_roundTripsArbitraryText) {
  // The alphabet mixes the characters the reader treats specially with letters and multi-byte
  // bytes, so random texts hit headers, keys, comments and quotes.
  const std::string alphabet = "[]=;#\"' \t\r\nabcKEY\xC3\xA9\xEF\xBB\xBF";
  unsigned seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // Lengths run from 0 to 59, so the empty text is among the rounds.
    const int length = static_cast<int>(seed % 60);
    for (int i = 0; i < length; ++i) {
      // A linear congruential step whose higher bits pick the characters; a fixed seed makes every
      // run test the same texts.
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % alphabet.size()];
    }
    // The seed is advanced once more per round, so the next round's length differs from this
    // round's last pick.
    seed = seed * 1103515245u + 12345u;
    // ASSERT stops at the first text that fails to round-trip and reports its round.
    ASSERT_EQ(IniFile::Parse(text).Text(), text) << round;
  }
}

TEST(IniFile, keys_keepFileOrder) {
  const IniFile ini = IniFile::Parse("[S]\nb=1\n; note\na=2\nC=3\n[T]\nz=0\n");
  // The section is looked up as "s", so Keys matches names without regard to case, and the comment
  // line gives no key.
  EXPECT_EQ(ini.Keys("s"), (std::vector<std::string>{"b", "a", "C"}));
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"S", "T"}));
}

struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

TEST(IniFile, set_changesOnlyWhatItWrites) {
  const WriteCase cases[] = {
      {"replace in place keeps comments and unknown keys",
       "; top\n[Setting]\nX=1\nVID=0001 ; old\nY=2\n", "setting", "vid", "3A5C",
       "; top\n[Setting]\nX=1\nVID=3A5C\nY=2\n"},
      {"missing key follows the section's last key", "[A]\nk=1\n\n; about B\n[B]\nm=2\n", "A",
       "new", "5", "[A]\nk=1\nnew=5\n\n; about B\n[B]\nm=2\n"},
      {"key of an empty section follows its header", "[A]\n[B]\nm=2\n", "A", "k", "1",
       "[A]\nk=1\n[B]\nm=2\n"},
      {"missing section at end of file", "[A]\nk=1\n", "Setting", "DPI", "-1",
       "[A]\nk=1\n\n[Setting]\nDPI=-1\n"},
      {"empty document", "", "Setting", "DPI", "3", "[Setting]\nDPI=3\n"},
      {"crlf file stays crlf", "[S]\r\nk=1\r\n", "S", "j", "2", "[S]\r\nk=1\r\nj=2\r\n"},
      {"byte order mark kept", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
  };
  // The second check parses the written text again, so every case must also read back its own
  // value.
  for (const WriteCase& c : cases) {
    IniFile ini = IniFile::Parse(c.before);
    ini.Set(c.section, c.key, c.value);
    EXPECT_EQ(ini.Text(), c.after) << c.name;
    EXPECT_EQ(IniFile::Parse(ini.Text()).Get(c.section, c.key), std::string(c.value)) << c.name;
  }
}

class IniFileOnDisk : public ::testing::Test {
 protected:
  std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // folder_ is declared before dir_ so it exists by the time dir_ takes its path.
  test::TempFolder folder_{"ini_test"};
  const std::filesystem::path dir_ = folder_.Path();
};

TEST_F(IniFileOnDisk, load_missingFileIsEmptyAndSaveCreatesIt) {
  const auto path = dir_ / "config.ini";
  auto ini = IniFile::Load(path);
  ASSERT_TRUE(ini.has_value());
  EXPECT_TRUE(ini->Sections().empty());
  ini->Set("Setting", "VID", "3A5C");
  ASSERT_TRUE(ini->Save(path));
  EXPECT_EQ(Read(path), "[Setting]\nVID=3A5C\n");
  // Counting the folder's entries shows the save left only config.ini there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
      << "no temporary file is left behind";
}

TEST_F(IniFileOnDisk, save_roundTripsUntouchedTextByteForByte) {
  const auto path = dir_ / "skin.ini";
  const std::string text = "; skin\r\n[Main]\r\n  Name = \"x y\"  \r\n\r\n[Other]\r\nk=1\r\n";
  std::ofstream(path, std::ios::binary) << text;
  auto ini = IniFile::Load(path);
  ASSERT_TRUE(ini.has_value());
  ASSERT_TRUE(ini->Save(path));
  EXPECT_EQ(Read(path), text);
}

TEST_F(IniFileOnDisk, save_keepsLinksAndPermissions) {
  const auto real = dir_ / "real.ini";
  const auto link = dir_ / "config.ini";
  std::ofstream(real) << "[S]\nk=1\n";
  std::filesystem::permissions(
      real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::error_code made;
  // The link target is relative, so it resolves inside the temporary folder.
  std::filesystem::create_symlink("real.ini", link, made);
  // Systems that cannot make file links skip this test rather than fail it.
  if (made || !std::filesystem::is_symlink(link)) QV_NEEDS("no file links on this system");
  IniFile ini = *IniFile::Load(link);
  ini.Set("S", "k", "2");
  ASSERT_TRUE(ini.Save(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(real), "[S]\nk=2\n");
  // Masking with perms::all compares only the permission bits, which must come through the save
  // unchanged.
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(IniFileOnDisk, save_intoMissingFolderFailsAndLeavesNothing) {
  IniFile ini;
  ini.Set("S", "k", "1");
  // A file in a folder that does not exist cannot be saved, and the folder is not created.
  EXPECT_FALSE(ini.Save(dir_ / "missing" / "x.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace qv
