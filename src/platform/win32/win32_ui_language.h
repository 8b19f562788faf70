#pragma once
// The language the interface starts in: the system default language as Windows reports it
// (GetSystemDefaultLangID), the full 16-bit id. The tables match it only when equal, so German
// (Austria) gives the English table, as the program has always done.

#include <cstdint>

namespace qv::win32 {

[[nodiscard]] std::uint16_t SystemLanguageId();

}  // namespace qv::win32
