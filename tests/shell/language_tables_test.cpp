/*
 * Checks the language text tables: the shipped files, parsing of a table file line by line,
 * fallback to English for missing or empty entries, and the choice of table from a system language
 * id and a saved index. It also checks how locale variables map to Windows language ids. The
 * shipped tables are loaded once from the test data folder and shared read-only. LangFolder tests
 * write their own tables into a temporary folder that holds only the English file.
 */
#include "shell/language_tables.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

// QV_TEST_DATA_DIR comes from the build; the shipped table files live in its lang subfolder.
const std::filesystem::path kLangFolder = std::filesystem::path(QV_TEST_DATA_DIR) / "lang";

// Reads the whole file as raw bytes, keeping any CR characters so the test at 247 can find them; a
// file that cannot be opened yields an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A function-local static, so the folder is read on first use and every test sees the same const
// tables.
const LanguageTables& ShippedTables() {
  static const LanguageTables tables = LanguageTables::Load(kLangFolder);
  return tables;
}

// As the selection cases show, a languageIndex of -1 means no saved choice and the system language
// decides.
UiLanguage LanguageWith(std::uint16_t systemLanguageId, int languageIndex) {
  UiLanguage language;
  language.SetTables(ShippedTables());
  language.Start(systemLanguageId, languageIndex);
  return language;
}

// A folder of its own for tables written by a test.
class LangFolder : public ::testing::Test {
 protected:
  // Only the English file is copied, so any table a test does not write loads as Missing and falls
  // back to English.
  void SetUp() override {
    std::filesystem::copy_file(kLangFolder / "eng.txt", folder_ / "eng.txt");
  }
  test::TempFolder temp_{"qv-lang"};
  // Relies on temp_ being declared first: members initialise in declaration order, so Path() is
  // read from a constructed folder.
  const std::filesystem::path folder_ = temp_.Path();
};

// --- The shipped data files ---

TEST(LanguageData, files_hold_exactly_one_line_per_text) {
  // Every shipped file needs exactly kTextCount LF-terminated lines and no CR, and it must load as
  // Complete; a missing final newline or one extra line fails the test.
  for (const LanguageInfo& language : AllLanguages()) {
    SCOPED_TRACE(std::string(language.fileName));
    const std::string text = ReadFile(kLangFolder / language.fileName);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kTextCount);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_TRUE(text.ends_with('\n'));
    EXPECT_EQ(ShippedTables().LoadResult(language.index), TableLoad::Complete);
  }
}

TEST(LanguageData, empty_entries_are_exactly_the_listed_ones) {
  // These ids are intentionally blank in every translated table; the loop below adds the run 66 to
  // 76.
  std::set<TextId> emptyInTranslations = {2, 7, 31, 32, 33, 34, 35, 54, 55, 62, 64, 93, 100, 101};
  for (TextId id = 66; id <= 76; ++id) emptyInTranslations.insert(id);
  const std::set<TextId> emptyInComplete = {kTextFontFile};

  for (const LanguageInfo& language : AllLanguages()) {
    SCOPED_TRACE(std::string(language.fileName));
    // Indexes 0 to 2 are the complete tables; in them only the font file entry is empty.
    const bool complete = language.index <= 2;  // English and the two Chinese tables
    const std::set<TextId>& empty = complete ? emptyInComplete : emptyInTranslations;
    for (TextId id = 0; id < kTextCount; ++id) {
      EXPECT_EQ(ShippedTables().Text(language.index, id).empty(), empty.contains(id))
          << "TextId " << id;
    }
  }
}

TEST(LanguageData, own_names_and_faces_are_the_listed_ones) {
  struct Case {
    int index;
    std::string ownName, face, face2;
  };
  const std::vector<Case> cases = {
      {0, "English", "Arial", "Arial"},
      {1, "中文(简体)", "微软雅黑", "Microsoft YaHei"},
      {2, "中文(繁體)", "微軟正黑體", "Microsoft JhengHei"},
      {3, "Deutsch", "Calibri", "Calibri"},
      {4, "Български", "Calibri", "Calibri"},
      {5, "Čeština", "Calibri", "Calibri"},
      {6, "Dansk", "Calibri", "Calibri"},
      {7, "Español", "Calibri", "Calibri"},
      {8, "Français", "Calibri", "Calibri"},
      {9, "English (UK)", "Calibri", "Calibri"},
      {10, "Ελληνικά", "Calibri", "Calibri"},
      {11, "Magyar", "Calibri", "Calibri"},
      {12, "Italiano", "Calibri", "Calibri"},
      {13, "Nederlands", "Calibri", "Calibri"},
      {14, "Polski", "Calibri", "Calibri"},
      {15, "Português", "Calibri", "Calibri"},
      {16, "Română", "Calibri", "Calibri"},
      {17, "Svenska", "Calibri", "Calibri"},
      {18, "Slovenšcina ", "Calibri", "Calibri"},
      {19, "Slovensky", "Calibri", "Calibri"},
  };
  // Ensures there is one case per language, so no table escapes the check.
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(kLanguageCount));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownName);
    EXPECT_EQ(ShippedTables().Text(c.index, kTextOwnName), c.ownName);
    EXPECT_EQ(FindLanguage(c.index)->ownName, c.ownName);
    EXPECT_EQ(ShippedTables().Text(c.index, kTextFontFace), c.face);
    EXPECT_EQ(ShippedTables().Text(c.index, kTextFontFace2), c.face2);
  }
}

// The trailing blank of 107 and the double space in 65 are kept on purpose: the parser must not
// trim or collapse whitespace.
TEST(LanguageData, english_table_keeps_its_exact_texts) {
  const struct {
    TextId id;
    std::string text;
  } cases[] = {
      {0, "English"},
      {9, "fire key"},
      {31, "CPI+"},
      {65, "(Enter number 0 - 20. 0 stands for  releasing and ending the fire key)"},
      {97, "At least one button must be assigned for \"Left-Key\"."},
      {103, "Accuracy Increasing"},
      {107, "Slow "},
      {108, "Fast"},
      {109, "One screen at a time"},
      {kTextFollowGame, "Follow the game"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShippedTables().Text(kEnglishIndex, c.id), c.text);
}

// --- Reading a table file ---

TEST(LanguageTables, parse_keeps_blanks_and_reads_the_line_format) {
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> entries;
  } cases[] = {
      {"trailing and leading blanks", "Slow \n  x\n", {"Slow ", "  x"}},
      {"empty entries", "a\n\n\nb\n", {"a", "", "", "b"}},
      {"last line without break", "a\nb", {"a", "b"}},
      {"final empty entry", "a\n\n", {"a", ""}},
      {"CRLF endings", "a \r\nb\r\n", {"a ", "b"}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a\n",
       {"a"}},
      {"escapes", "one\\ntwo\nC:\\\\font\nx\\y\n", {"one\ntwo", "C:\\font", "x\\y"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageTables::ParseTable(c.file), c.entries) << c.name;
  }
}

// Out-of-range table or id gives empty text rather than failing, and an unknown table reports
// Missing.
TEST(LanguageTables, text_outside_the_tables_is_empty) {
  EXPECT_EQ(ShippedTables().Text(-1, 5), "");
  EXPECT_EQ(ShippedTables().Text(kLanguageCount, 5), "");
  EXPECT_EQ(ShippedTables().Text(kEnglishIndex, -1), "");
  EXPECT_EQ(ShippedTables().Text(kEnglishIndex, kTextCount), "");
  EXPECT_EQ(ShippedTables().LoadResult(kLanguageCount), TableLoad::Missing);
}

// denmark.txt has six lines (Short), france.txt has kTextCount plus five (Long, with the excess
// dropped), and german.txt is never written (Missing). Table 6 is Danish, 3 German and 8 French,
// which matches the menu and locale cases below.
TEST_F(LangFolder, short_missing_and_long_files_fall_back_to_english) {
  WriteFile(folder_ / "denmark.txt", "Dansk\nDansk\n\nCalibri\nCalibri\nKontrolpanel\n");
  std::string longFile;
  for (int i = 0; i < kTextCount + 5; ++i) longFile += "line" + std::to_string(i) + "\n";
  WriteFile(folder_ / "france.txt", longFile);

  const LanguageTables tables = LanguageTables::Load(folder_);
  EXPECT_EQ(tables.LoadResult(kEnglishIndex), TableLoad::Complete);
  EXPECT_EQ(tables.LoadResult(6), TableLoad::Short);
  EXPECT_EQ(tables.LoadResult(3), TableLoad::Missing);
  EXPECT_EQ(tables.LoadResult(8), TableLoad::Long);
  EXPECT_EQ(tables.Text(8, kTextCount - 1), "line" + std::to_string(kTextCount - 1));
  EXPECT_EQ(tables.Text(8, kTextCount), "");

  UiLanguage danish;
  danish.SetTables(tables);
  // 1030 selects table 6. Entry 5 is the file's sixth line; entry 6 lies past the short file and
  // falls back to English, as does 108.
  danish.Start(1030, -1);
  EXPECT_EQ(danish.UiText(5), "Kontrolpanel");
  EXPECT_EQ(danish.UiText(6), "Exit");  // past the end of the short file
  EXPECT_EQ(danish.UiText(108), "Fast");

  UiLanguage german;
  german.SetTables(tables);
  // The explicit index 3 wins over the US English system id 1033. The German table is missing, so
  // texts come from English, except the own name, which never falls back and so is empty.
  german.Start(1033, 3);
  EXPECT_EQ(german.UiText(90), "SENSITIVITY");
  EXPECT_EQ(german.UiText(kTextOwnName), "");  // the own name never falls back
}

// --- Choosing the tables ---

TEST(LanguageSelection, system_language_and_index_choose_the_tables) {
  // systemTable is what the system id alone maps to; currentTable also applies the saved index.
  // Indexes 1 and 2 (Chinese), and values out of range, behave like -1. A Chinese system therefore
  // shows table 0 unless an offered index is chosen.
  const struct {
    std::uint16_t systemLanguageId;
    int languageIndex;
    int systemTable;
    int currentTable;
  } cases[] = {
      {1030, -1, 6, 6},  // Danish system follows the system
      {2052, -1, 1, 0},  // Chinese tables are not offered
      {1028, -1, 2, 0},
      {3076, -1, 2, 0},
      {2052, 1, 1, 0},  // 1 and 2 behave like -1
      {1031, 1, 3, 3},
      {1031, 2, 3, 3},
      {3079, -1, 0, 0},  // German (Austria) is not German
                         // (Germany)
      {1031, 0, 3, 0},   // an explicit choice wins over the system
      {1033, 3, 0, 3},
      {1028, 19, 2, 19},
      {1031, 20, 3, 3},  // out of range behaves like -1
      {1031, -7, 3, 3},
      {2070, -1, 15, 15},
      {1046, -1, 15, 15},
      {2057, -1, 9, 9},
      {0, -1, 0, 0},
  };
  for (const auto& c : cases) {
    const LanguageSelection selection = SelectLanguageTables(c.systemLanguageId, c.languageIndex);
    EXPECT_EQ(selection.systemTable, c.systemTable)
        << c.systemLanguageId << " / " << c.languageIndex;
    EXPECT_EQ(selection.currentTable, c.currentTable)
        << c.systemLanguageId << " / " << c.languageIndex;
  }
}

// Eighteen entries: every table except the two Chinese ones, in menu order rather than index
// order.
TEST(LanguageSelection, menu_lists_the_offered_tables_in_order) {
  const std::array<int, kOfferedLanguageCount> expected = {0,  9,  4,  5,  6,  3,  7,  8,  10,
                                                           11, 12, 13, 14, 15, 16, 19, 18, 17};
  EXPECT_EQ(LanguagesInMenuOrder(), expected);
  EXPECT_FALSE(FindLanguage(1)->Offered());
  EXPECT_FALSE(FindLanguage(2)->Offered());
  EXPECT_EQ(FindLanguage(-1), nullptr);
  EXPECT_EQ(FindLanguage(kLanguageCount), nullptr);
}

// --- The lookup ---

TEST(UiText, danish_system_shows_danish_with_english_for_empty_entries) {
  // Entries 31 and 32 are blank in the Danish table and fall back to English. The font file entry
  // is empty in English too, so it stays empty.
  const UiLanguage language = LanguageWith(1030, -1);
  EXPECT_EQ(language.UiText(6), "Afslut");
  EXPECT_EQ(language.UiText(kTextOwnName), "Dansk");
  EXPECT_EQ(language.UiText(31), "CPI+");
  EXPECT_EQ(language.UiText(32), "CPI-");
  EXPECT_EQ(language.UiText(kTextFontFile), "");
}

// A UiLanguage whose Start has not been called has no table selected, so every lookup is empty.
TEST(UiText, ids_outside_the_table_and_no_table_give_empty_text) {
  const UiLanguage language = LanguageWith(1033, 0);
  EXPECT_EQ(language.UiText(kTextCount), "");
  EXPECT_EQ(language.UiText(-1), "");
  EXPECT_EQ(language.UiText(108), "Fast");

  UiLanguage unselected;
  unselected.SetTables(ShippedTables());
  EXPECT_EQ(unselected.UiText(6), "");
}

// SetLanguage returns true and calls the saver only when the index changes; the second call with 3
// saves nothing.
TEST(SetLanguage, choosing_the_same_language_twice_saves_once) {
  UiLanguage language = LanguageWith(1033, -1);
  std::vector<int> saved;
  const LanguageSaver save = [&saved](int index) { saved.push_back(index); };

  EXPECT_TRUE(language.SetLanguage(3, save));
  EXPECT_FALSE(language.SetLanguage(3, save));
  EXPECT_EQ(saved, std::vector<int>{3});
  EXPECT_EQ(language.CurrentTable(), 3);
  EXPECT_EQ(language.UiText(6), "Beenden");
}

// Index 1 is stored and saved as asked, but since the Chinese tables are not offered the Danish
// system table 6 stays current.
TEST(SetLanguage, chinese_index_is_kept_but_shows_the_system_language) {
  UiLanguage language = LanguageWith(1030, 0);
  std::vector<int> saved;
  EXPECT_TRUE(language.SetLanguage(1, [&saved](int index) { saved.push_back(index); }));
  EXPECT_EQ(saved, std::vector<int>{1});
  EXPECT_EQ(language.LanguageIndex(), 1);
  EXPECT_EQ(language.CurrentTable(), 6);
}

// --- The system language from the locale ---

TEST(SystemLanguage, locale_variables_map_to_windows_language_ids) {
  // LC_ALL is consulted first, then LC_MESSAGES, then LANG, skipping empty values. C, POSIX, empty
  // or unknown locales give 1033. The territory is matched case-insensitively, and an unknown
  // territory takes the language's default id; codeset and @modifier parts are ignored.
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::uint16_t id;
  } cases[] = {
      {"", "", "de_DE.UTF-8", 1031},
      {"", "", "de_AT.UTF-8", 3079},
      {"de_at", "", "", 3079},                  // case of the territory does not matter
      {"", "da_DK.utf8", "en_US.UTF-8", 1030},  // LC_MESSAGES before LANG
      {"C", "da_DK.utf8", "de_DE", 1033},       // LC_ALL before everything
      {"", "", "C.UTF-8", 1033},
      {"", "", "POSIX", 1033},
      {"", "", "", 1033},
      {"", "", "xx_YY", 1033},
      {"", "", "de_BE.UTF-8", 1031},  // unknown territory: the language's default
      {"", "", "zh_CN.UTF-8", 2052},
      {"", "", "zh_TW.Big5", 1028},
      {"", "", "zh_HK", 3076},
      {"", "", "pt_BR.UTF-8", 1046},
      {"", "", "pt_PT.UTF-8@euro", 2070},
      {"", "", "en_GB", 2057},
      {"", "", "es_ES@euro", 1034},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemLanguageIdFromLocale(c.lcAll, c.lcMessages, c.lang), c.id)
        << c.lcAll << " | " << c.lcMessages << " | " << c.lang;
  }
}

// Round trip of locale to id to table for all twenty tables, so each one can be reached from some
// locale.
TEST(SystemLanguage, every_table_is_reached_from_its_locale) {
  const struct {
    const char* locale;
    int table;
  } cases[] = {
      {"en_US.UTF-8", 0},  {"zh_CN.UTF-8", 1},  {"zh_TW.UTF-8", 2},  {"de_DE.UTF-8", 3},
      {"bg_BG.UTF-8", 4},  {"cs_CZ.UTF-8", 5},  {"da_DK.UTF-8", 6},  {"es_ES.UTF-8", 7},
      {"fr_FR.UTF-8", 8},  {"en_GB.UTF-8", 9},  {"el_GR.UTF-8", 10}, {"hu_HU.UTF-8", 11},
      {"it_IT.UTF-8", 12}, {"nl_NL.UTF-8", 13}, {"pl_PL.UTF-8", 14}, {"pt_PT.UTF-8", 15},
      {"ro_RO.UTF-8", 16}, {"sv_SE.UTF-8", 17}, {"sl_SI.UTF-8", 18}, {"sk_SK.UTF-8", 19},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TableForSystemLanguage(SystemLanguageIdFromLocale("", "", c.locale)), c.table)
        << c.locale;
  }
}

}  // namespace
}  // namespace qv
