#pragma once
// The USB release number (bcdDevice) of a receiver: sysfs writes it as four hexadecimal digits
// ("0105\n"); a node of a plain device folder carries it in a sidecar file of the same form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::linux_hid {

// One to four hexadecimal digits, optionally followed by white space; nothing else.
[[nodiscard]] std::optional<std::uint16_t> ParseReleaseNumber(std::string_view text);

// Reads and parses a small file holding a release number; nullopt when it is missing or bad.
[[nodiscard]] std::optional<std::uint16_t> ReadReleaseNumberFile(const std::string& path);

// The sidecar file beside a node of a plain device folder.
[[nodiscard]] std::string ReleaseSidecarPath(const std::string& nodePath);

}  // namespace qv::linux_hid
