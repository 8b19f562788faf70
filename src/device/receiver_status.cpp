/*
 * Turns a ReceiverStatus into one line of space-separated key=value words, and parses such a line
 * back. Encoding writes all six keys in a fixed order, with "-" for an absent value. Decoding
 * splits the line into a map, requires all six keys and checks each value, returning none on the
 * first mismatch. Unknown extra keys are accepted and ignored.
 */
#include "device/receiver_status.h"

#include <charconv>
#include <map>

namespace qv {
namespace {

constexpr std::string_view kNone = "-";

std::string NumberOrNone(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string(kNone);
}

// Each word "key=value", split on single spaces.
std::optional<std::map<std::string, std::string, std::less<>>> Words(std::string_view line) {
  std::map<std::string, std::string, std::less<>> words;
  while (!line.empty()) {
    // A trailing space leaves an empty rest and ends the loop. A double space, as in "a=1  b=2",
    // makes an empty word with no '=', so the whole line fails.
    const std::size_t end = line.find(' ');
    const std::string_view word = line.substr(0, end);
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    // emplace keeps the first value when a key is repeated. "a=" gives key a with an empty value.
    words.emplace(std::string(word.substr(0, equals)), std::string(word.substr(equals + 1)));
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  }
  return words;
}

// A number, or none for "-"; false when the text is neither.
bool ReadNumber(std::string_view text, std::optional<int>& out) {
  if (text == kNone) {
    out.reset();
    return true;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters such as "12x" are rejected. from_chars takes a leading '-' but not a '+'
  // or a space.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  out = value;
  return true;
}

}  // namespace

std::string EncodeReceiverStatus(const ReceiverStatus& s) {
  const std::optional<int> percent =
      s.battery ? std::optional<int>(s.battery->percent) : std::nullopt;
  const std::optional<int> centiVolts =
      s.battery ? std::optional<int>(s.battery->centiVolts) : std::nullopt;
  // An empty firmware text, or one containing a space or '=', would break the word format, so it
  // is written as "-".
  const bool plainFirmware =
      s.firmware && !s.firmware->empty() && s.firmware->find_first_of(" =") == std::string::npos;
  return std::string("connected=") + (s.connected ? "1" : "0") +
         " firmware=" + (plainFirmware ? *s.firmware : std::string(kNone)) +
         " active=" + std::to_string(s.activeProfile) + " held=" + NumberOrNone(s.heldSlot) +
         " percent=" + NumberOrNone(percent) + " centivolts=" + NumberOrNone(centiVolts);
}

std::optional<ReceiverStatus> DecodeReceiverStatus(std::string_view line) {
  const auto words = Words(line);
  if (!words) return std::nullopt;
  // contains() takes the const char* through the std::less<> heterogeneous lookup.
  for (const char* key : {"connected", "firmware", "active", "held", "percent", "centivolts"}) {
    if (!words->contains(key)) return std::nullopt;
  }
  ReceiverStatus status;
  const std::string& connected = words->find("connected")->second;
  if (connected != "0" && connected != "1") return std::nullopt;
  status.connected = connected == "1";
  const std::string& firmware = words->find("firmware")->second;
  if (firmware != kNone) status.firmware = firmware;
  std::optional<int> active, percent, centiVolts;
  // active must be a number; "-" reads as none here and is rejected.
  if (!ReadNumber(words->find("active")->second, active) || !active) return std::nullopt;
  status.activeProfile = *active;
  if (!ReadNumber(words->find("held")->second, status.heldSlot)) return std::nullopt;
  if (!ReadNumber(words->find("percent")->second, percent) ||
      !ReadNumber(words->find("centivolts")->second, centiVolts) ||
      percent.has_value() != centiVolts.has_value()) {
    return std::nullopt;
  }
  if (percent) status.battery = BatteryReading{.percent = *percent, .centiVolts = *centiVolts};
  return status;
}

}  // namespace qv
