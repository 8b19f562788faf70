/*
 * Loads one text table per language from a folder, chooses which table the labels use, and hands
 * out texts by id, with English as the fallback. The choice depends on the saved language index
 * and on a Windows language id. Here that id is derived from the POSIX locale variables through
 * kLocaleIds. UiLanguage::Start records both inputs and selects the tables, and SetLanguage
 * reselects and saves. UiText reads from whatever tables the shared Language() object was given;
 * LoadAppSettings gives them after the settings load.
 */
#include "shell/language_tables.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace qv {
namespace {

// clang-format off
constexpr std::array<LanguageInfo, kLanguageCount> kLanguages{{
    {0,  "TntListBoxEng",         "eng.txt",         "English",      1,  {0, 0},       "en"},
    {1,  "TntListBoxChS",         "chs.txt",         "中文(简体)",   0,  {2052, 0},    "zh_CN"},
    {2,  "TntListBoxChT",         "cht.txt",         "中文(繁體)",   0,  {1028, 3076}, "zh_TW"},
    {3,  "TntListBoxGerman",      "german.txt",      "Deutsch",      6,  {1031, 0},    "de"},
    {4,  "TntListBoxBulgaria",    "bulgaria.txt",    "Български",    3,  {1026, 0},    "bg"},
    {5,  "TntListBoxCzech",       "czech.txt",       "Čeština",      4,  {1029, 0},    "cs"},
    {6,  "TntListBoxDenmark",     "denmark.txt",     "Dansk",        5,  {1030, 0},    "da"},
    {7,  "TntListBoxSpain",       "spain.txt",       "Español",      7,  {1034, 0},    "es"},
    {8,  "TntListBoxFrance",      "france.txt",      "Français",     8,  {1036, 0},    "fr"},
    {9,  "TntListBoxUK",          "uk.txt",          "English (UK)", 2,  {2057, 0},    "en_GB"},
    {10, "TntListBoxGreece",      "greece.txt",      "Ελληνικά",     9,  {1032, 0},    "el"},
    {11, "TntListBoxHungary",     "hungary.txt",     "Magyar",       10, {1038, 0},    "hu"},
    {12, "TntListBoxItaly",       "italy.txt",       "Italiano",     11, {1040, 0},    "it"},
    {13, "TntListBoxNetherlands", "netherlands.txt", "Nederlands",   12, {1043, 0},    "nl"},
    {14, "TntListBoxPoland",      "poland.txt",      "Polski",       13, {1045, 0},    "pl"},
    {15, "TntListBoxPortugal",    "portugal.txt",    "Português",    14, {1046, 2070}, "pt_BR"},
    {16, "TntListBoxRomania",     "romania.txt",     "Română",       15, {1048, 0},    "ro"},
    {17, "TntListBoxSweden",      "sweden.txt",      "Svenska",      18, {1053, 0},    "sv"},
    {18, "TntListBoxSlovenia",    "slovenia.txt",    "Slovenšcina ", 17, {1060, 0},    "sl"},
    {19, "TntListBoxSlovakia",    "slovakia.txt",    "Slovensky",    16, {1051, 0},    "sk"},
}};

// One row of kLocaleIds: a tag in the form SystemLanguageIdFromLocale builds, and the id it maps
// to.
struct LocaleId {
  std::string_view tag;  // "ll_TT", or "ll" for the language's default
  std::uint16_t id;
};

// POSIX language and territory to the Windows language id. The bare language names the id
// that a system of that language reports by default.
constexpr LocaleId kLocaleIds[] = {
    {"en", 1033},    {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},
    {"en_NZ", 5129}, {"en_IE", 6153},  {"en_ZA", 7177},  {"en_IN", 16393}, {"en_SG", 18441},
    {"zh", 2052},    {"zh_CN", 2052},  {"zh_TW", 1028},  {"zh_HK", 3076},  {"zh_SG", 4100},
    {"zh_MO", 5124},
    {"de", 1031},    {"de_DE", 1031},  {"de_CH", 2055},  {"de_AT", 3079},  {"de_LU", 4103},
    {"de_LI", 5127},
    {"bg", 1026},    {"bg_BG", 1026},
    {"cs", 1029},    {"cs_CZ", 1029},
    {"da", 1030},    {"da_DK", 1030},
    {"es", 1034},    {"es_ES", 1034},  {"es_MX", 2058},  {"es_AR", 11274}, {"es_CO", 9226},
    {"es_CL", 13322}, {"es_US", 21514},
    {"fr", 1036},    {"fr_FR", 1036},  {"fr_BE", 2060},  {"fr_CA", 3084},  {"fr_CH", 4108},
    {"fr_LU", 5132},
    {"el", 1032},    {"el_GR", 1032},
    {"hu", 1038},    {"hu_HU", 1038},
    {"it", 1040},    {"it_IT", 1040},  {"it_CH", 2064},
    {"nl", 1043},    {"nl_NL", 1043},  {"nl_BE", 2067},
    {"pl", 1045},    {"pl_PL", 1045},
    {"pt", 1046},    {"pt_BR", 1046},  {"pt_PT", 2070},
    {"ro", 1048},    {"ro_RO", 1048},
    {"sv", 1053},    {"sv_SE", 1053},  {"sv_FI", 2077},
    {"sl", 1060},    {"sl_SI", 1060},
    {"sk", 1051},    {"sk_SK", 1051},
    {"ja", 1041},    {"ja_JP", 1041},
    {"ko", 1042},    {"ko_KR", 1042},
    {"ru", 1049},    {"ru_RU", 1049},
    {"uk", 1058},    {"uk_UA", 1058},
    {"tr", 1055},    {"tr_TR", 1055},
    {"fi", 1035},    {"fi_FI", 1035},
    {"nb", 1044},    {"nb_NO", 1044},  {"no", 1044},     {"nn", 2068},     {"nn_NO", 2068},
    {"hr", 1050},    {"hr_HR", 1050},
    {"sr", 10266},   {"sr_RS", 10266},
    {"et", 1061},    {"et_EE", 1061},
    {"lv", 1062},    {"lv_LV", 1062},
    {"lt", 1063},    {"lt_LT", 1063},
    {"he", 1037},    {"he_IL", 1037},
    {"ar", 1025},    {"ar_SA", 1025},  {"ar_EG", 3073},
    {"th", 1054},    {"th_TH", 1054},
    {"vi", 1066},    {"vi_VN", 1066},
    {"id", 1057},    {"id_ID", 1057},
    {"ms", 1086},    {"ms_MY", 1086},
    {"ca", 1027},    {"ca_ES", 1027},
    {"eu", 1069},    {"eu_ES", 1069},
    {"gl", 1110},    {"gl_ES", 1110},
    {"is", 1039},    {"is_IS", 1039},
    {"ga", 2108},    {"ga_IE", 2108},
    {"hi", 1081},    {"hi_IN", 1081},
};
// clang-format on

std::string Lowered(std::string_view s) {
  // Case changes are ASCII-only, which is enough for locale tags; Uppered does the same for the
  // territory.
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Uppered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Exact match, so the case must already be normalized: "de_AT" is found, but "de_at" is not.
std::optional<std::uint16_t> FindLocaleId(std::string_view tag) {
  for (const LocaleId& entry : kLocaleIds) {
    if (entry.tag == tag) return entry.id;
  }
  return std::nullopt;
}

// One entry of a data file: "\n" stands for a line break and "\\" for a backslash.
std::string Unescape(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash followed by n becomes a line break, and two backslashes become one. Any other
    // backslash, including one at the very end, is kept as it is.
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\')) {
      out.push_back(line[i + 1] == 'n' ? '\n' : '\\');
      ++i;
    } else {
      out.push_back(line[i]);
    }
  }
  return out;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // nullopt for a file that cannot be opened or whose read fails; an empty file gives an empty
  // string.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace

const LanguageInfo* FindLanguage(int index) {
  // Each row's index field equals its position, so the index can address kLanguages directly.
  if (index < 0 || index >= kLanguageCount) return nullptr;
  return &kLanguages[static_cast<std::size_t>(index)];
}

const std::array<LanguageInfo, kLanguageCount>& AllLanguages() {
  return kLanguages;
}

std::array<int, kOfferedLanguageCount> LanguagesInMenuOrder() {
  std::array<int, kOfferedLanguageCount> order{};
  for (const LanguageInfo& language : kLanguages) {
    // menuPosition counts from 1, so an offered row at position 6 fills order[5]. A place that no
    // offered row fills stays 0.
    if (language.Offered())
      order[static_cast<std::size_t>(language.menuPosition - 1)] = language.index;
  }
  return order;
}

int TableForSystemLanguage(std::uint16_t systemLanguageId) {
  for (const LanguageInfo& language : kLanguages) {
    const auto& ids = language.systemLanguageIds;
    // Rows pad systemLanguageIds with 0, so 0 must never match; otherwise it would pick the first
    // row through its padding. Example: 3076 sits in the second slot of row 2 and gives 2. An id
    // that no row lists gives kEnglishIndex.
    if (std::find(ids.begin(), ids.end(), systemLanguageId) != ids.end() && systemLanguageId != 0) {
      return language.index;
    }
  }
  return kEnglishIndex;
}

LanguageSelection SelectLanguageTables(std::uint16_t systemLanguageId, int languageIndex) {
  LanguageSelection selection;
  selection.systemTable = TableForSystemLanguage(systemLanguageId);
  // 1 and 2 name the Chinese tables, which the menu does not offer: they follow the system.
  const bool namesOfferedTable =
      languageIndex == kEnglishIndex || (languageIndex >= 3 && languageIndex < kLanguageCount);
  // Example: a saved index of 3 uses table 3 whatever the system language is. A saved 1 or 2, or
  // any out-of-range value, uses the system's table when that table is offered, and English
  // otherwise.
  if (namesOfferedTable) {
    selection.currentTable = languageIndex;
  } else {
    const bool systemOffered = FindLanguage(selection.systemTable)->Offered();
    selection.currentTable = systemOffered ? selection.systemTable : kEnglishIndex;
  }
  return selection;
}

std::uint16_t SystemLanguageIdFromLocale(std::string_view lcAll, std::string_view lcMessages,
                                         std::string_view lang) {
  // The first non-empty value of LC_ALL, LC_MESSAGES and LANG is used, in that order of
  // precedence.
  std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  // The codeset and the modifier are cut off: "de_AT.UTF-8" becomes "de_AT", and "pt-pt@euro"
  // becomes "pt-pt".
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t separator = locale.find_first_of("_-");
  const std::string language = Lowered(locale.substr(0, separator));
  // An empty locale, and "C" or "POSIX" in any case, give kDefaultLanguageId.
  if (language.empty() || language == "c" || language == "posix") return kDefaultLanguageId;
  if (separator != std::string_view::npos) {
    // The language joined to the upper-cased territory: "pt-pt" gives "pt_PT", and so 2070.
    const std::string tag = language + "_" + Uppered(locale.substr(separator + 1));
    if (const auto id = FindLocaleId(tag)) return *id;
  }
  // A territory the table lacks falls back to the bare language, so "de_XX" gives the 1031 of
  // "de". An unknown language gives kDefaultLanguageId.
  return FindLocaleId(language).value_or(kDefaultLanguageId);
}

std::uint16_t SystemLanguageIdFromEnvironment() {
  const auto value = [](const char* name) -> std::string_view {
    // An unset variable counts as empty, so the next variable is tried.
    const char* text = std::getenv(name);
    return text ? std::string_view(text) : std::string_view();
  };
  return SystemLanguageIdFromLocale(value("LC_ALL"), value("LC_MESSAGES"), value("LANG"));
}

std::vector<std::string> LanguageTables::ParseTable(std::string_view fileText) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (fileText.starts_with(kByteOrderMark)) fileText.remove_prefix(kByteOrderMark.size());
  // The loop stops after kTextCount + 1 entries. One more than a full table is enough for Load to
  // mark the table Long without reading a large file to its end.
  std::vector<std::string> entries;
  // Every entry ends with a line break; a last line without one is an entry as well.
  while (!fileText.empty() && entries.size() <= static_cast<std::size_t>(kTextCount)) {
    const std::size_t end = fileText.find('\n');
    std::string_view line = fileText.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    entries.push_back(Unescape(line));
    // A final line break leaves nothing after it and adds no entry. An empty line in between is an
    // empty entry, which keeps the later ids in place.
    fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
  }
  return entries;
}

LanguageTables LanguageTables::Load(const std::filesystem::path& langFolder) {
  LanguageTables tables;
  for (const LanguageInfo& language : kLanguages) {
    const auto slot = static_cast<std::size_t>(language.index);
    const std::optional<std::string> text = ReadWholeFile(langFolder / language.fileName);
    if (!text) {
      // A missing table keeps no texts, so Text gives an empty string for every id in it.
      tables.loads_[slot] = TableLoad::Missing;
      continue;
    }
    std::vector<std::string> entries = ParseTable(*text);
    const auto count = static_cast<int>(entries.size());
    // Fewer than kTextCount entries is Short, exactly kTextCount is Complete, and kTextCount + 1
    // is Long. A Long table is cut back to kTextCount entries.
    tables.loads_[slot] = count < kTextCount    ? TableLoad::Short
                          : count == kTextCount ? TableLoad::Complete
                                                : TableLoad::Long;
    entries.resize(static_cast<std::size_t>(std::min(count, kTextCount)));
    tables.texts_[slot] = std::move(entries);
  }
  return tables;
}

std::string_view LanguageTables::Text(int table, TextId id) const {
  if (table < 0 || table >= kLanguageCount || id < 0) return {};
  const std::vector<std::string>& entries = texts_[static_cast<std::size_t>(table)];
  // The view points into this object's texts. An id past the end of a Short table gives an empty
  // string.
  if (static_cast<std::size_t>(id) >= entries.size()) return {};
  return entries[static_cast<std::size_t>(id)];
}

TableLoad LanguageTables::LoadResult(int table) const {
  if (table < 0 || table >= kLanguageCount) return TableLoad::Missing;
  return loads_[static_cast<std::size_t>(table)];
}

void UiLanguage::Start(std::uint16_t systemLanguageId, int languageIndex) {
  systemLanguageId_ = systemLanguageId;
  languageIndex_ = languageIndex;
  SelectLanguageTables();
}

void UiLanguage::SelectLanguageTables() {
  selection_ = qv::SelectLanguageTables(systemLanguageId_, languageIndex_);
}

bool UiLanguage::SetLanguage(int index, const LanguageSaver& save) {
  // Choosing the index already set changes nothing, calls no saver and returns false.
  if (index == languageIndex_) return false;
  languageIndex_ = index;
  SelectLanguageTables();
  // The saver is optional; when it is empty, the choice is not saved.
  if (save) save(languageIndex_);
  return true;
}

std::string UiLanguage::UiText(TextId id) const {
  // Ids outside 0 to kTextCount - 1, and a selection without a table, give an empty string.
  if (selection_.currentTable == kNoTable || id < 0 || id >= kTextCount) return {};
  const std::string_view text = tables_.Text(selection_.currentTable, id);
  // An empty text in a non-English table falls back to the English one. The exceptions are
  // kTextOwnName and kTextFontFile, whose empty text is returned as it is.
  const bool fallsBack = text.empty() && selection_.currentTable != kEnglishIndex &&
                         id != kTextOwnName && id != kTextFontFile;
  return std::string(fallsBack ? tables_.Text(kEnglishIndex, id) : text);
}

UiLanguage& Language() {
  // Created on the first call, which C++ makes thread-safe. Every caller shares this one object.
  static UiLanguage language;
  return language;
}

std::string UiText(TextId id) {
  return Language().UiText(id);
}

}  // namespace qv
