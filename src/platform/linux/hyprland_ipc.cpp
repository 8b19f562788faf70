/*
 * Turns Hyprland's IPC text into focus facts. LineReader splits the event socket's byte stream
 * into lines of bounded length, and ActiveWindowAddress picks the window address out of an
 * activewindowv2 line. ClientByAddress then finds that address in the parsed client list. Both
 * sides pass through NormalAddress, so the event's address and the list's compare as the same
 * "0x"-prefixed lower-case text.
 */
#include "platform/linux/hyprland_ipc.h"

#include <cctype>

#include "platform/linux/json_value.h"

namespace qv::linux_focus {
namespace {

constexpr std::string_view kActiveWindowEvent = "activewindowv2>>";

// Strips one "0x"/"0X" and lowercases the rest, so "0xABC" and "abc" both give "0xabc"; the digits
// are not checked here.
std::string NormalAddress(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  std::string address = "0x";
  for (const char c : text) {
    address += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return address;
}

bool HexDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

}  // namespace

void LineReader::Feed(std::string_view bytes) {
  buffer_.append(bytes);
}

std::optional<std::string> LineReader::Next() {
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
      // With no line break yet and more than kMaxEventLine bytes buffered, the partial line is
      // thrown away. skipping_ then drops the rest of it up to its break, so the buffer stays
      // bounded.
      if (buffer_.size() > kMaxEventLine) {
        buffer_.clear();
        skipping_ = true;
      }
      return std::nullopt;
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // The first complete line after a discard is the tail of the over-long line, not an event.
    if (skipping_) {
      skipping_ = false;
      continue;
    }
    // An over-long line that arrived whole, break included, is dropped here instead.
    if (line.size() > kMaxEventLine) continue;
    return line;
  }
}

std::optional<std::string> ActiveWindowAddress(std::string_view line) {
  if (line.substr(0, kActiveWindowEvent.size()) != kActiveWindowEvent) return std::nullopt;
  std::string_view address = line.substr(kActiveWindowEvent.size());
  // Hyprland writes "," or nothing when the focus went to no window.
  if (address.empty() || address == ",") return std::string();
  // The prefix comes off before HexDigits so that the "x" is not tested as a digit; a bare "0x"
  // leaves nothing and is refused.
  if (address.size() >= 2 && address[0] == '0' && (address[1] == 'x' || address[1] == 'X')) {
    address.remove_prefix(2);
  }
  if (!HexDigits(address)) return std::nullopt;
  return NormalAddress(address);
}

std::optional<CompositorWindow> ClientByAddress(std::string_view clientsJson,
                                                std::string_view address) {
  const auto clients = ParseJson(clientsJson);
  const JsonValue::Array* list = clients ? clients->AsArray() : nullptr;
  // A reply that does not parse, one that is not an array, or an empty address all give none.
  if (list == nullptr || address.empty()) return std::nullopt;
  for (const JsonValue& client : *list) {
    if (NormalAddress(client.StringMember("address")) != address) continue;
    CompositorWindow window;
    // A missing, non-integer or non-positive pid leaves window.pid at its default; the class is
    // still taken.
    if (const auto pid = client.IntMember("pid"); pid && *pid > 0) window.pid = *pid;
    window.windowClass = client.StringMember("class");
    return window;
  }
  return std::nullopt;
}

}  // namespace qv::linux_focus
