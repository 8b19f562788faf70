// libFuzzer target of the KDE config editor: any bytes as kdeglobals or kcminputrc get each
// entry the pointer backend writes. Where the editor accepts, every other line comes out as it
// went in, the one new or changed line is the entry in its own group (never an immutable
// one), and reading the result gives the new value. It refuses only where KDE marks the group
// or the entry immutable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/kde_config_file.h"

namespace {

struct Change {
  std::string_view group;
  std::string_view key;
  std::string_view value;
};

constexpr Change kChanges[] = {
    {"KDE", "WheelScrollLines", "5"},
    {"KDE", "DoubleClickInterval", "830"},
    {"Mouse", "XLbInptPointerAcceleration", "-0.2"},
    {"Mouse", "XLbInptAccelProfileFlat", "false"},
};

void Check(bool promise) {
  if (!promise) std::abort();
}

// The lines without their line breaks; a final break starts no line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") + 1 - first);
}

// A group header as KDE reads one: its name and whether it carries the immutable mark.
struct Header {
  std::string_view name;
  bool immutable = false;
};

std::optional<Header> HeaderOf(std::string_view line) {
  const std::string_view t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  const std::string_view inner = t.substr(1, t.size() - 2);
  if (inner.ends_with("][$i")) return Header{inner.substr(0, inner.size() - 4), true};
  return Header{inner, false};
}

bool GroupMarkedImmutable(const std::vector<std::string_view>& lines, std::string_view group) {
  for (const std::string_view line : lines) {
    const auto header = HeaderOf(line);
    if (header && header->name == group && header->immutable) return true;
  }
  return false;
}

// The group the line at `index` belongs to, as the nearest header above it names it.
std::optional<std::string_view> GroupAt(const std::vector<std::string_view>& lines,
                                        std::size_t index) {
  for (std::size_t i = index; i-- > 0;) {
    if (const auto header = HeaderOf(lines[i])) return header->name;
  }
  return std::nullopt;
}

// An entry line whose key carries KDE's immutable option ("Key[$i]=", "Key[$ie]=").
bool EntryMarkedImmutable(std::string_view line) {
  const std::string_view key = line.substr(0, line.find('='));
  const std::size_t options = key.find("[$");
  return options != std::string_view::npos &&
         key.substr(options).find('i') != std::string_view::npos;
}

// Whether KDE keeps the change from being made: the group, or an entry of the group for the
// key, is marked immutable.
bool MarkedImmutable(std::string_view input, const Change& change) {
  const std::vector<std::string_view> lines = Lines(input);
  if (GroupMarkedImmutable(lines, change.group)) return true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Trimmed(lines[i]);
    if (!line.starts_with(change.key) || GroupAt(lines, i) != change.group) continue;
    if (Trimmed(line.substr(change.key.size())).starts_with("[$") && EntryMarkedImmutable(line)) {
      return true;
    }
  }
  return false;
}

// The input with the change made where the line comparison puts it: the output must be this,
// byte for byte.
std::string Expected(std::string_view input, const std::vector<std::string_view>& in,
                     std::size_t head, std::size_t removed, std::string_view entry) {
  const auto offset = [&](std::string_view line) {
    return static_cast<std::size_t>(line.data() - input.data());
  };
  std::string expected;
  if (removed == 1) {
    const std::size_t at = offset(in[head]);
    return expected.append(input.substr(0, at))
        .append(entry)
        .append(input.substr(at + in[head].size()));
  }
  const std::size_t end = offset(in[head - 1]) + in[head - 1].size();
  if (end == input.size()) return expected.append(input).append("\n").append(entry);
  return expected.append(input.substr(0, end + 1))
      .append(entry)
      .append("\n")
      .append(input.substr(end + 1));
}

void CheckAccepted(std::string_view input, std::string_view output, const Change& change) {
  const std::vector<std::string_view> in = Lines(input);
  const std::vector<std::string_view> out = Lines(output);
  const std::string entry = std::string(change.key) + "=" + std::string(change.value);
  Check(!GroupMarkedImmutable(in, change.group));
  std::size_t head = 0;
  while (head < in.size() && head < out.size() && in[head] == out[head]) ++head;
  std::size_t tail = 0;
  while (tail < in.size() - head && tail < out.size() - head &&
         in[in.size() - 1 - tail] == out[out.size() - 1 - tail]) {
    ++tail;
  }
  const std::size_t removed = in.size() - head - tail;
  const std::size_t added = out.size() - head - tail;
  if (removed == 0 && added == 0) {
    // The entry had the value already.
    Check(output == input);
  } else if (removed <= 1 && added == 1 && head + removed > 0) {
    // One entry changed or added in its own group, never over an immutable one.
    Check(out[head] == entry);
    Check(GroupAt(out, head) == change.group);
    if (removed == 1) Check(!EntryMarkedImmutable(in[head]));
    Check(output == Expected(input, in, head, removed, entry));
  } else {
    // The group, which the file did not have, added at the end after an empty line.
    std::string expected(input);
    if (!input.empty()) expected += input.ends_with('\n') ? "\n" : "\n\n";
    expected += "[" + std::string(change.group) + "]\n" + entry + "\n";
    Check(output == expected);
    for (const std::string_view line : in) {
      const auto header = HeaderOf(line);
      Check(!header || header->name != change.group);
    }
  }
  Check(qv::linux_pointer::KdeConfigValue(output, change.group, change.key) == change.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const Change& change : kChanges) {
    (void)qv::linux_pointer::KdeConfigValue(input, change.group, change.key);
    const auto output =
        qv::linux_pointer::KdeConfigWithValue(input, change.group, change.key, change.value);
    if (output) {
      CheckAccepted(input, *output, change);
    } else {
      Check(MarkedImmutable(input, change));
    }
  }
  return 0;
}
