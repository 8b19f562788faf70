#pragma once
// A profile record written out for people (plain text) and for programs (JSON): every field,
// with labels and key names supplied by the caller so that this stays free of the language
// tables and the keyboard layout.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "profiles/profile_record.h"

namespace qv {

struct ProfileTextNames {
  // The label of a function's text id in the current language; empty when unknown.
  std::function<std::string(std::uint8_t textId)> label;
  // The name of a KeyIndex; empty when unknown.
  std::function<std::string(std::uint8_t keyIndex)> keyName;
};

[[nodiscard]] std::string ProfileAsText(const ProfileRecord& record, const ProfileTextNames& names);
[[nodiscard]] std::string ProfileAsJson(const ProfileRecord& record, const ProfileTextNames& names);

// UTF-16 text of a record as UTF-8; unpaired surrogates become U+FFFD.
[[nodiscard]] std::string RecordTextToUtf8(std::u16string_view text);
// The name of a kind (low four bits of an action's first byte).
[[nodiscard]] std::string_view ActionKindName(std::uint8_t kind);

}  // namespace qv
