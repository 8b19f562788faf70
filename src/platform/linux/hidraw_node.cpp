/*
 * Wraps the syscalls on one hidraw node. OpenNode opens it close-on-exec and non-blocking and
 * keeps errno when the open fails. ReadNodeFacts asks three ioctls for the bus, the ids and the
 * report descriptor, and ProbeNode runs it on a read-only descriptor that closes when the result
 * is returned. ReadReport and WriteReport each make one retried syscall on a descriptor that is
 * already open, and turn its outcome into something the caller can act on.
 */
#include "platform/linux/hidraw_node.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace qv::linux_hid {

// Only a failed open can be a permission problem, and only EACCES and EPERM count, so a missing
// node (ENOENT) reports false.
bool OpenedNode::PermissionDenied() const {
  return !fd.Valid() && (error == EACCES || error == EPERM);
}

OpenedNode OpenNode(const std::string& path, NodeAccess access) {
  const int mode = access == NodeAccess::ReadWrite ? O_RDWR : O_RDONLY;
  OpenedNode opened;
  opened.fd =
      UniqueFd(RetryOnEintr([&] { return ::open(path.c_str(), mode | O_CLOEXEC | O_NONBLOCK); }));
  // errno is saved right away; a valid descriptor leaves error at 0.
  if (!opened.fd.Valid()) opened.error = errno;
  return opened;
}

std::optional<NodeFacts> ReadNodeFacts(int fd) {
  hidraw_devinfo info{};
  if (RetryOnEintr([&] { return ::ioctl(fd, HIDIOCGRAWINFO, &info); }) < 0) return std::nullopt;
  int size = 0;
  if (RetryOnEintr([&] { return ::ioctl(fd, HIDIOCGRDESCSIZE, &size); }) < 0) return std::nullopt;
  // The announced size is checked against the kernel's HID_MAX_DESCRIPTOR_SIZE before it is stored
  // in raw.size, because raw.value holds no more than that.
  if (size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) return std::nullopt;
  hidraw_report_descriptor raw{};
  raw.size = static_cast<std::uint32_t>(size);
  if (RetryOnEintr([&] { return ::ioctl(fd, HIDIOCGRDESC, &raw); }) < 0) return std::nullopt;
  // Trust the smaller of the two sizes: the node may answer with less than it announced.
  const std::size_t length = std::min<std::size_t>(raw.size, static_cast<std::size_t>(size));
  NodeFacts facts;
  facts.busType = info.bustype;
  // vendor and product are signed 16-bit fields in hidraw_devinfo; the casts keep their bit
  // patterns as unsigned ids.
  facts.vendorId = static_cast<std::uint16_t>(info.vendor);
  facts.productId = static_cast<std::uint16_t>(info.product);
  facts.descriptor.assign(raw.value, raw.value + length);
  return facts;
}

ProbeResult ProbeNode(const std::string& path) {
  OpenedNode opened = OpenNode(path, NodeAccess::ReadOnly);
  if (!opened.fd.Valid())
    return ProbeResult{.facts = std::nullopt, .permissionDenied = opened.PermissionDenied()};
  // opened is destroyed on return, which closes the descriptor only after ReadNodeFacts has used
  // it.
  return ProbeResult{.facts = ReadNodeFacts(opened.fd.Get()), .permissionDenied = false};
}

ReadResult ReadReport(int fd, std::span<std::uint8_t> buffer) {
  const ssize_t n = RetryOnEintr([&] { return ::read(fd, buffer.data(), buffer.size()); });
  if (n > 0) return ReadResult{.status = ReadStatus::Report, .size = static_cast<std::size_t>(n)};
  // On the non-blocking descriptor EAGAIN/EWOULDBLOCK means the queue is empty: the default
  // ReadResult, NothingYet with size 0.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult{};
  // 0 bytes, ENODEV, EIO: nothing more will come from this node.
  return ReadResult{.status = ReadStatus::Gone, .size = 0};
}

std::optional<std::size_t> WriteReport(int fd, std::span<const std::uint8_t> report) {
  const ssize_t n = RetryOnEintr([&] { return ::write(fd, report.data(), report.size()); });
  // A short write is not retried, so the count returned may be less than report.size().
  if (n < 0) return std::nullopt;
  return static_cast<std::size_t>(n);
}

}  // namespace qv::linux_hid
