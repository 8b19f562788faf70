#pragma once
// UTF-8 (the language tables, settings, file names) to UTF-16 (skin control texts, profile
// names) and back. Malformed input becomes U+FFFD rather than being dropped silently.

#include <string>
#include <string_view>

namespace qv {

[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view text);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace qv
