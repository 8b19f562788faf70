/*
 * Keeps an INI document as a list of lines, each with its raw text and its own line break beside
 * the name, key and value parsed from it, so Text() gives back the loaded bytes until something is
 * set. Parse splits the text and classifies each line through ParseLine. Lookups find a section's
 * header with FindSection and scan up to SectionEnd, the next header. Set edits the line list
 * through ParseLine and Insert, so a changed line is parsed exactly as a loaded one would be. Key
 * lines before the first header belong to no section and are never read.
 */
#include "base/ini_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/file_replace.h"

namespace qv {
namespace {

// The shared "not found" index of FindSection and its callers; it equals std::string_view::npos.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Newline is not among these characters because Parse has already split on it; a '\r' left on a
// last line without a break is removed here.
std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Strips one pair of matching quotes, double or single: "\"a\"" gives a, while "\"a'" and a lone
// quote stay as they are; inner quotes are kept.
std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

// ASCII only: bytes of UTF-8 sequences pass unchanged, so non-ASCII names must match exactly.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Comments start with ';' only. A header is the trimmed text between '[' and the first ']', and
// anything after the ']' is ignored; a '[' without ']' stays an Other line. A key line splits at
// the first '=', so "a = b=c" gives key a and value b=c, and "=x" is a key line with an empty
// name. Other lines keep only their raw text.
IniFile::Line IniFile::ParseLine(std::string raw) {
  Line line;
  line.raw = std::move(raw);
  const std::string_view t = Trim(line.raw);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    const auto close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Kind::Section;
      line.section = std::string(Trim(t.substr(1, close - 1)));
    }
    return line;
  }
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = Line::Kind::Key;
  line.key = std::string(Trim(t.substr(0, eq)));
  line.value = Unquote(Trim(t.substr(eq + 1)));
  return line;
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // substr clips to the text, so a text shorter than three bytes is compared without reading past
  // it.
  if (text.substr(0, 3) == kByteOrderMark) {
    text.remove_prefix(3);
    ini.byteOrderMark_ = true;
  }
  // Only the first line break decides the break of lines added later; each parsed line still keeps
  // its own.
  const auto firstBreak = text.find('\n');
  if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') {
    ini.eol_ = "\r\n";
  }
  // A text ending in a break yields no empty last line: "a\n" gives the single line a, and
  // "a\r\nb" gives a with "\r\n" and b with no break, so Text() writes back the same bytes. An
  // empty text gives no lines.
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    std::string eol = "\n";
    if (end == std::string_view::npos) {
      end = text.size();
      eol.clear();
    }
    std::string_view raw = text.substr(start, end - start);
    // A '\r' is part of the break only before '\n'; on a last line without one it stays in raw.
    if (!eol.empty() && !raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
      eol = "\r\n";
    }
    Line line = ParseLine(std::string(raw));
    line.eol = std::move(eol);
    ini.lines_.push_back(std::move(line));
    start = end + 1;
  }
  return ini;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path) {
  std::error_code ec;
  // A failed existence check reads the same as a missing file. Binary mode keeps each "\r\n" for
  // Parse to see.
  if (!std::filesystem::exists(path, ec)) return IniFile{};
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Only a read error on the input counts; an empty file parses as an empty document.
  if (in.bad()) return std::nullopt;
  return Parse(buffer.str());
}

// The first matching header wins; the keys under a later header of the same name are invisible to
// Get, Keys and Set, though Sections lists both headers.
std::size_t IniFile::FindSection(std::string_view section) const {
  const std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::Kind::Section && EqualsNoCase(lines_[i].section, wanted)) return i;
  }
  return npos;
}

// Comments and blank lines before the next header count as part of this section.
std::size_t IniFile::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
  return i;
}

// Only key lines are compared, and the first of duplicate keys wins.
std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (header == npos) return std::nullopt;
  const std::string_view wanted = Trim(key);
  for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
    if (lines_[i].kind == Line::Kind::Key && EqualsNoCase(lines_[i].key, wanted))
      return lines_[i].value;
  }
  return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  auto v = Get(section, key);
  return v ? *v : std::string(fallback);
}

bool IniFile::HasSection(std::string_view section) const {
  return FindSection(section) != npos;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const auto header = FindSection(section);
  if (header == npos) return keys;
  for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
    if (lines_[i].kind == Line::Kind::Key) keys.push_back(lines_[i].key);
  }
  return keys;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const auto& line : lines_) {
    if (line.kind == Line::Kind::Section) names.push_back(line.section);
  }
  return names;
}

// Appending after a last line with no break gives that line one first, otherwise the two would
// join in Text(). Example: "[S]\nA=1" ends in A=1 without a break; setting B to 2 gives
// "[S]\nA=1\nB=2\n".
void IniFile::Insert(std::size_t at, Line line) {
  line.eol = eol_;
  if (at == lines_.size() && !lines_.empty() && lines_.back().eol.empty()) {
    lines_.back().eol = eol_;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

// The value is written as given, so it reads back trimmed and, when in matching quotes, unquoted.
void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string keyName(Trim(key));
  auto header = FindSection(section);
  if (header == npos) {
    // A new section is set off from what comes before it by a blank line.
    if (!lines_.empty() && !Trim(lines_.back().raw).empty()) Insert(lines_.size(), ParseLine(""));
    // Section and key names are trimmed before they are written.
    Insert(lines_.size(), ParseLine("[" + std::string(Trim(section)) + "]"));
    Insert(lines_.size(), ParseLine(keyName + "=" + std::string(value)));
    return;
  }
  const auto end = SectionEnd(header);
  // lastKey starts at the header, so a section without keys gets the new key right after its
  // header.
  std::size_t lastKey = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind != Line::Kind::Key) continue;
    if (EqualsNoCase(lines_[i].key, keyName)) {
      // The key keeps the spelling it has in the file, the line its line break.
      std::string eol = std::move(lines_[i].eol);
      // The whole line is rebuilt as key=value, so spaces around '=' and the old quoting are not
      // kept.
      lines_[i] = ParseLine(lines_[i].key + "=" + std::string(value));
      lines_[i].eol = std::move(eol);
      return;
    }
    // Example: [S] at 0, A=1 at 1, a blank line at 2, a comment at 3 and [T] at 4 give end 4 and
    // lastKey 1, so the new key goes in at 2.
    lastKey = i;
  }
  // A new key follows the section's last key: blank lines and the comments that introduce the
  // next section stay where they are.
  Insert(lastKey + 1, ParseLine(keyName + "=" + std::string(value)));
}

// Only the mark and each line's raw text and break are written; the parsed fields play no part.
std::string IniFile::Text() const {
  std::string out(byteOrderMark_ ? kByteOrderMark : std::string_view{});
  for (const auto& line : lines_) {
    out += line.raw;
    out += line.eol;
  }
  return out;
}

FileWriteResult IniFile::Save(const std::filesystem::path& path) const {
  return ReplaceFileContent(path, Text());
}

}  // namespace qv
