#include "platform/linux/kde_config_file.h"

#include <vector>

namespace qv::linux_pointer {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

struct Line {
  std::string_view text;
  bool hasNewline = false;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back({text, false});
      break;
    }
    lines.push_back({text.substr(0, end), true});
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The group of a header line, without brackets, or nullopt for other lines.
std::optional<std::string_view> GroupOf(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

bool GroupIsImmutable(std::string_view header) {
  return header.ends_with("][$i");
}

// The group header as written, without an immutability marker.
std::string_view GroupName(std::string_view header) {
  return GroupIsImmutable(header) ? header.substr(0, header.size() - 4) : header;
}

struct Entry {
  std::string_view key;  // with any "[...]" options
  std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == '#' || t.front() == '[') return std::nullopt;
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Entry{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// Whether an entry's key (with any "[...]" options) is `key`. "Key[$i]" is the key marked
// immutable; "Key[de]" is a translation, another entry.
bool MatchesKey(std::string_view entryKey, std::string_view key, bool& immutable) {
  immutable = false;
  const std::size_t bracket = entryKey.find('[');
  if (bracket == std::string_view::npos) return entryKey == key;
  const std::string_view options = entryKey.substr(bracket);
  if (!options.starts_with("[$")) return false;
  immutable = options.find('i') != std::string_view::npos;
  return Trim(entryKey.substr(0, bracket)) == key;
}

// Where a new value goes: over the entry KDE reads (the group's last one for the key), else
// after the group's last line that is not empty, else (neither set) in a new group at the end.
// nullopt when KDE would not let the entry change: the group or any of its entries for the
// key is marked immutable.
struct Place {
  std::optional<std::size_t> entry;
  std::optional<std::size_t> after;
};

std::optional<Place> PlaceOf(const std::vector<Line>& lines, std::string_view group,
                             std::string_view key) {
  Place place;
  bool inGroup = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].text;
    if (const auto header = GroupOf(text)) {
      inGroup = GroupName(*header) == group;
      if (inGroup && GroupIsImmutable(*header)) return std::nullopt;
    } else if (inGroup) {
      const auto entry = EntryOf(text);
      bool immutable = false;
      if (entry && MatchesKey(entry->key, key, immutable)) {
        if (immutable) return std::nullopt;
        place.entry = i;
      }
    }
    if (inGroup && !Trim(text).empty()) place.after = i;
  }
  if (place.entry) place.after.reset();
  return place;
}

}  // namespace

std::optional<std::string> KdeConfigValue(std::string_view text, std::string_view group,
                                          std::string_view key) {
  bool inGroup = false;
  std::optional<std::string> value;
  for (const Line& line : SplitLines(text)) {
    if (const auto header = GroupOf(line.text)) {
      inGroup = GroupName(*header) == group;
      continue;
    }
    const auto entry = inGroup ? EntryOf(line.text) : std::nullopt;
    bool immutable = false;
    if (entry && MatchesKey(entry->key, key, immutable)) value = std::string(entry->value);
  }
  return value;
}

std::optional<std::string> KdeConfigWithValue(std::string_view text, std::string_view group,
                                              std::string_view key, std::string_view value) {
  const std::vector<Line> lines = SplitLines(text);
  const auto place = PlaceOf(lines, group, key);
  if (!place) return std::nullopt;
  const std::string newEntry = std::string(key) + "=" + std::string(value);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    out += i == place->entry ? std::string_view(newEntry) : line.text;
    if (line.hasNewline) out += '\n';
    if (i == place->after) out += line.hasNewline ? newEntry + "\n" : "\n" + newEntry;
  }
  if (place->entry || place->after) return out;
  if (!out.empty() && out.back() != '\n') out += '\n';
  if (!out.empty()) out += '\n';
  out += "[" + std::string(group) + "]\n" + newEntry + "\n";
  return out;
}

}  // namespace qv::linux_pointer
