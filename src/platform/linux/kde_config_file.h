#pragma once
// Reading and changing one entry of a KDE configuration file (kdeglobals, kcminputrc) the way
// KDE's own config tool does: every other line, comment and group stays as it was. Entries and
// groups marked immutable ("[$i]") are not changed.

#include <optional>
#include <string>
#include <string_view>

namespace qv::linux_pointer {

// group is the full header without brackets: "KDE", or "Libinput][1133][49291][Mouse".
[[nodiscard]] std::optional<std::string> KdeConfigValue(std::string_view text,
                                                        std::string_view group,
                                                        std::string_view key);
// The text with key set to value, the group appended when missing; nullopt when the entry
// or its group is immutable.
[[nodiscard]] std::optional<std::string> KdeConfigWithValue(std::string_view text,
                                                            std::string_view group,
                                                            std::string_view key,
                                                            std::string_view value);

}  // namespace qv::linux_pointer
