/*
 * Parses USB release numbers. ParseReleaseNumber accepts one to four hexadecimal digits after
 * trimming trailing white space. ReadReleaseNumberFile takes a short file in a single read and
 * passes the bytes to the parser, and ReleaseSidecarPath names the file that sits beside a node.
 */
#include "platform/linux/release_number.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>

#include "platform/linux/unique_fd.h"

namespace qv::linux_hid {

namespace {
std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}
}  // namespace

// Leading white space is refused; only trailing white space is trimmed. At most four digits keeps
// the value within 16 bits, so the final cast never truncates: "0105\n" gives 0x105 (261) and
// "ffff" gives 65535.
std::optional<std::uint16_t> ParseReleaseNumber(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  text = text.substr(0, end);
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    const auto digit = HexDigit(c);
    if (!digit) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(*digit);
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> ReadReleaseNumberFile(const std::string& path) {
  UniqueFd fd(RetryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!fd.Valid()) return std::nullopt;
  // Anything longer than a few digits and a newline is not a release number.
  std::array<char, 16> buffer{};
  const ssize_t n = RetryOnEintr([&] { return ::read(fd.Get(), buffer.data(), buffer.size()); });
  // An empty file, a failed read, or a read that fills all 16 bytes is refused.
  if (n <= 0 || static_cast<std::size_t>(n) == buffer.size()) return std::nullopt;
  return ParseReleaseNumber(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

std::string ReleaseSidecarPath(const std::string& nodePath) {
  // For example, "/dev/x/hidraw0" gives "/dev/x/hidraw0.version".
  return nodePath + ".version";
}

}  // namespace qv::linux_hid
