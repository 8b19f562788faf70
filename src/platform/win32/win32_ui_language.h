#pragma once
// The user's interface language as Windows reports it (GetUserDefaultUILanguage), as a locale
// name such as "pt-BR": the core maps locale names to the language ids of its tables, the
// same way on every system, so a language Windows reports with a region the tables do not
// list still finds its table.

#include <string>

namespace qv::win32 {

// Empty when Windows cannot name the language.
[[nodiscard]] std::string UserUiLocaleName();

}  // namespace qv::win32
