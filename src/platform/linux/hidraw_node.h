#pragma once
// Syscalls on one hidraw node: opening it, the facts its ioctls give, one report per read and
// per write.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace qv::linux_hid {

struct NodeFacts {
  std::uint32_t busType = 0;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::vector<std::uint8_t> descriptor;
};

struct OpenedNode {
  UniqueFd fd;
  int error = 0;  // errno of the failed open
  [[nodiscard]] bool PermissionDenied() const;
};

// Read-write to check a node out; read-only to look at it, which is all its ioctls need.
// Close-on-exec, and non-blocking so that the reader thread sleeps only in poll().
enum class NodeAccess : std::uint8_t { ReadOnly, ReadWrite };
[[nodiscard]] OpenedNode OpenNode(const std::string& path, NodeAccess access);

// HIDIOCGRAWINFO, HIDIOCGRDESCSIZE and HIDIOCGRDESC; nullopt when any of them fails.
[[nodiscard]] std::optional<NodeFacts> ReadNodeFacts(int fd);

// Opens read-only, reads the facts and closes again.
struct ProbeResult {
  std::optional<NodeFacts> facts;
  bool permissionDenied = false;
};
[[nodiscard]] ProbeResult ProbeNode(const std::string& path);

// The largest report a hidraw node hands out, report id included.
inline constexpr std::size_t kMaxReportSize = 4096 + 1;

enum class ReadStatus : std::uint8_t { Report, NothingYet, Gone };
struct ReadResult {
  ReadStatus status = ReadStatus::NothingYet;
  std::size_t size = 0;
};
// Reads one report into buffer. Gone: the node was unplugged (ENODEV) or failed for good.
[[nodiscard]] ReadResult ReadReport(int fd, std::span<std::uint8_t> buffer);

// One write() of the whole report; the byte count written, nullopt on failure.
[[nodiscard]] std::optional<std::size_t> WriteReport(int fd, std::span<const std::uint8_t> report);

}  // namespace qv::linux_hid
