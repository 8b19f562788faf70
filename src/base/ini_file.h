#pragma once
// INI files with the semantics of the Windows profile functions: section and key names match
// without regard to case, names and values are trimmed, a value in matching quotes loses them,
// and writing a key keeps every other line of the file as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replace.h"

namespace qv {

class IniFile {
 public:
  IniFile() = default;

  // Parses UTF-8 text; a leading byte-order mark is kept aside and written back by Text().
  [[nodiscard]] static IniFile Parse(std::string_view text);

  // Reads a file. A missing file gives an empty document (as the profile functions see it);
  // nullopt only when the file exists but cannot be read.
  [[nodiscard]] static std::optional<IniFile> Load(const std::filesystem::path& path);

  // The value of the first matching key of the first matching section.
  [[nodiscard]] std::optional<std::string> Get(std::string_view section,
                                               std::string_view key) const;
  [[nodiscard]] std::string GetString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const;
  [[nodiscard]] bool HasSection(std::string_view section) const;
  // Key names of a section in file order (as written in the file, trimmed).
  [[nodiscard]] std::vector<std::string> Keys(std::string_view section) const;
  [[nodiscard]] std::vector<std::string> Sections() const;

  // Replaces the value in place, or adds the key after the last key of its section, or
  // appends the section at the end of the document.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  [[nodiscard]] std::string Text() const;
  // Writes a temporary file beside the target and renames it over the target, so that a
  // crash leaves the old file or the new one.
  [[nodiscard]] FileWriteResult Save(const std::filesystem::path& path) const;

 private:
  struct Line {
    std::string raw;      // the line as it stands in the file, without its line break
    std::string eol;      // its line break as in the file; empty for a last line without one
    std::string section;  // for a section header: its trimmed name
    std::string key;      // for a key line: its trimmed name
    std::string value;    // for a key line: its trimmed, unquoted value
    enum class Kind { Other, Section, Key } kind = Kind::Other;
  };
  [[nodiscard]] static Line ParseLine(std::string raw);
  // Index of the header line of the first matching section, or npos.
  [[nodiscard]] std::size_t FindSection(std::string_view section) const;
  // One past the last line that belongs to the section whose header is at `header`.
  [[nodiscard]] std::size_t SectionEnd(std::size_t header) const;
  // Inserts a new line, ended with the document's line break.
  void Insert(std::size_t at, Line line);

  std::vector<Line> lines_;
  std::string eol_ = "\n";  // for new lines: the file's first line break
  bool byteOrderMark_ = false;
};

// ASCII case-insensitive comparison, as the profile functions compare names.
[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace qv
