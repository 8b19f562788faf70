#pragma once
// The twenty language tables, the choice of the table in use and the lookup of every text the
// user sees. The tables themselves are data files in the lang/ folder of the data folder, one
// per table, 126 entries each in TextId order (the format is described in data/lang/README).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// Index into a language table.
using TextId = int;

inline constexpr int kTextCount = 126;
inline constexpr int kLanguageCount = 20;
inline constexpr int kOfferedLanguageCount = 18;
inline constexpr int kEnglishIndex = 0;
inline constexpr int kNoTable = -1;

// TextIds with a fixed meaning in every table.
inline constexpr TextId kTextLabel = 0;
inline constexpr TextId kTextOwnName = 1;
inline constexpr TextId kTextFontFile = 2;
inline constexpr TextId kTextFontFace = 3;
inline constexpr TextId kTextFontFace2 = 4;
// The tray menu's entry that switches following the game.
inline constexpr TextId kTextFollowGame = 110;
// The battery: its level ("%1" is the percentage) in the tray's hint and menu, and the low
// battery notification's title and text.
inline constexpr TextId kTextBatteryLevel = 111;
inline constexpr TextId kTextBatteryLowTitle = 112;
inline constexpr TextId kTextBatteryLowAdvice = 113;

// Windows language id that stands for "no known language": English (United States).
inline constexpr std::uint16_t kDefaultLanguageId = 1033;

struct LanguageInfo {
  int index;                   // the value of config.ini "Language"
  std::string_view tableName;  // the table's name, e.g. TntListBoxEng
  std::string_view fileName;   // the data file in lang/
  std::string_view ownName;    // TextId 1: the caption of the language's menu entry
  int menuPosition;            // 1..18 in the language menu, 0 = not offered
  std::array<std::uint16_t, 2> systemLanguageIds;  // 0 = unused slot
  // The locale whose texts the platform's own windows (the file dialogs) show with this table.
  std::string_view locale;

  [[nodiscard]] constexpr bool Offered() const { return menuPosition != 0; }
};

// The metadata of the table with this language index; nullptr outside 0..19.
[[nodiscard]] const LanguageInfo* FindLanguage(int index);
// All twenty, by language index.
[[nodiscard]] const std::array<LanguageInfo, kLanguageCount>& AllLanguages();
// The language indices of the offered tables, in the order of the language menu.
[[nodiscard]] std::array<int, kOfferedLanguageCount> LanguagesInMenuOrder();
// The table whose system language ids contain this id; English when none does.
[[nodiscard]] int TableForSystemLanguage(std::uint16_t systemLanguageId);

struct LanguageSelection {
  int systemTable = kNoTable;
  int currentTable = kNoTable;
};

// The table of the system language, and the table in use: an index of 0 or 3..19 names its
// table; -1, 1, 2 and anything else follow the system table when it is offered, else English.
[[nodiscard]] LanguageSelection SelectLanguageTables(std::uint16_t systemLanguageId,
                                                     int languageIndex);

// The Windows language id of a POSIX locale: the first non-empty of the three values, as in
// "de_AT.UTF-8@euro". "C", "POSIX" and unknown languages give English (United States).
[[nodiscard]] std::uint16_t SystemLanguageIdFromLocale(std::string_view lcAll,
                                                       std::string_view lcMessages,
                                                       std::string_view lang);
// The same from the process environment (LC_ALL, LC_MESSAGES, LANG).
[[nodiscard]] std::uint16_t SystemLanguageIdFromEnvironment();

enum class TableLoad {
  Complete,  // exactly kTextCount entries
  Missing,   // no file, or not readable: every entry empty
  Short,     // fewer entries: the rest are empty
  Long,      // more entries: the extra ones are ignored
};

// The texts of the twenty tables. Entries that a file did not provide are empty, which the
// lookup answers with the English text.
class LanguageTables {
 public:
  // Reads every table's file from the folder (the lang/ folder of the data folder).
  [[nodiscard]] static LanguageTables Load(const std::filesystem::path& langFolder);
  // Parses the text of one data file into at most 110 entries.
  [[nodiscard]] static std::vector<std::string> ParseTable(std::string_view fileText);

  // The raw entry, without fallback; empty for an unknown table or id.
  [[nodiscard]] std::string_view Text(int table, TextId id) const;
  [[nodiscard]] TableLoad LoadResult(int table) const;

 private:
  std::array<std::vector<std::string>, kLanguageCount> texts_;
  std::array<TableLoad, kLanguageCount> loads_{};
};

// Saves the language index as the user's setting ("Language" in config.ini).
using LanguageSaver = std::function<void(int languageIndex)>;

// The language state of the process: the tables, the language index and the two chosen tables.
class UiLanguage {
 public:
  void SetTables(LanguageTables tables) { tables_ = std::move(tables); }
  [[nodiscard]] const LanguageTables& Tables() const { return tables_; }

  // Takes the system language and the index from the settings, and chooses the tables.
  void Start(std::uint16_t systemLanguageId, int languageIndex);
  void SelectLanguageTables();

  // A language chosen by the user. False, and nothing saved, when it is the current one;
  // on true the caller refreshes the texts on screen.
  [[nodiscard]] bool SetLanguage(int index, const LanguageSaver& save);

  // The text of the current table, English where that entry is empty (not for the own name
  // and the font file); empty without a current table or outside 0..109.
  [[nodiscard]] std::string UiText(TextId id) const;

  [[nodiscard]] int LanguageIndex() const { return languageIndex_; }
  [[nodiscard]] int SystemTable() const { return selection_.systemTable; }
  [[nodiscard]] int CurrentTable() const { return selection_.currentTable; }

 private:
  LanguageTables tables_;
  std::uint16_t systemLanguageId_ = kDefaultLanguageId;
  int languageIndex_ = -1;
  LanguageSelection selection_;
};

// The one language state of the process, and the lookup every window uses.
[[nodiscard]] UiLanguage& Language();
[[nodiscard]] std::string UiText(TextId id);

}  // namespace qv
