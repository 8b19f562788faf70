/*
 * Reads and writes INI text while keeping every line's raw text, so Text() writes back comments,
 * blank lines and untouched entries exactly as they were read. Lookups take the first section
 * header whose name matches without regard to ASCII case, and search only up to the next header.
 * Set either replaces a key's line in place or inserts a new one. Save writes the whole text to a
 * temporary file and renames it over the target.
 */
#include "shell/ini_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace qv {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string Unquote(std::string_view v) {
  // Only matching quotes at both ends are removed: "\"a b\"" gives a b, while "\"a b'" and a lone
  // quote stay as they are.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// ASCII letters only; any other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

IniFile::Line IniFile::ParseLine(std::string raw) {
  Line line;
  line.raw = std::move(raw);
  const std::string_view t = Trim(line.raw);
  // Blank lines, comment lines, a "[" line with no "]" and a line without "=" keep only their raw
  // text and the kind a new Line has.
  if (t.empty() || t.front() == ';' || t.front() == '#') return line;
  if (t.front() == '[') {
    const auto close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Kind::Section;
      // Text after "]" is ignored: "[ Main ] x" names the section "Main".
      line.section = std::string(Trim(t.substr(1, close - 1)));
    }
    return line;
  }
  // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c".
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = Line::Kind::Key;
  line.key = std::string(Trim(t.substr(0, eq)));
  line.value = Unquote(Trim(t.substr(eq + 1)));
  return line;
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // Three leading marker bytes are dropped here and are not written back by Text().
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // A single CRLF anywhere in the text makes every line end in CRLF when it is written back.
  if (text.find("\r\n") != std::string_view::npos) ini.eol_ = "\r\n";
  std::size_t start = 0;
  // A final newline ends the loop without adding an empty last line. Text() adds eol_ after every
  // line, the last one included.
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    ini.lines_.push_back(ParseLine(std::string(raw)));
    start = end + 1;
  }
  return ini;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, loads as an empty IniFile. nullopt
  // means the file exists but could not be opened or read.
  if (!std::filesystem::exists(path, ec)) return IniFile{};
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return Parse(buffer.str());
}

std::size_t IniFile::FindSection(std::string_view section) const {
  // When a section appears twice, only the first one is found, by Get, Keys and Set alike.
  const std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::Kind::Section && EqualsNoCase(lines_[i].section, wanted)) return i;
  }
  return npos;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
  return i;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (header == npos) return std::nullopt;
  const std::string_view wanted = Trim(key);
  for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
    if (lines_[i].kind == Line::Kind::Key && EqualsNoCase(lines_[i].key, wanted)) return lines_[i].value;
  }
  return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  // The fallback is used only for an absent key; a key present with an empty value gives an empty
  // string.
  auto v = Get(section, key);
  return v ? *v : std::string(fallback);
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != npos; }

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

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string keyName(Trim(key));
  // The new line is parsed like a read one, so its value is trimmed and unquoted: Set("s", "k",
  // "\"x\"") stores the value x.
  Line entry = ParseLine(keyName + "=" + std::string(value));
  auto header = FindSection(section);
  if (header == npos) {
    // A new section is set off from what comes before it by a blank line.
    if (!lines_.empty() && !Trim(lines_.back().raw).empty()) lines_.push_back(ParseLine(""));
    lines_.push_back(ParseLine("[" + std::string(Trim(section)) + "]"));
    lines_.push_back(std::move(entry));
    return;
  }
  const auto end = SectionEnd(header);
  // Example: the lines "[s]", "a=1", "", "[t]" give header 0, end 3 and lastContent 1, so the new
  // key goes in at index 2, before the blank line.
  std::size_t lastContent = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Line::Kind::Key && EqualsNoCase(lines_[i].key, keyName)) {
      // Only the first matching key is replaced; later repeats of it keep their lines.
      lines_[i] = std::move(entry);
      return;
    }
    if (!Trim(lines_[i].raw).empty()) lastContent = i;
  }
  // Append after the section's last non-blank line, so blank separators stay between sections.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), std::move(entry));
}

std::string IniFile::Text() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line.raw;
    out += eol_;
  }
  return out;
}

bool IniFile::Save(const std::filesystem::path& path) const {
  const std::string text = Text();
  std::filesystem::path tmp = path;
  // The temporary file sits beside the target, so the rename stays within one folder. The process
  // id keeps the temporary files of two processes apart.
  tmp += ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The data is flushed and synced before the rename, so the target is replaced only by a complete
  // file.
  const bool synced = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  // On any failure the temporary file is removed, and the target keeps its old content.
  if (!(written && synced && closed)) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace qv
