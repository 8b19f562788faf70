/*
 * Finds and talks to the running application's socket for this user and display. InstancePathStem
 * builds the path from the private runtime folder, the name and DisplayTag. RequestFromPrimary
 * connects, checks the peer's user id, writes one encoded request and reads one reply under a
 * single deadline. HandToRunningCopy turns that outcome into an answer, a "did not answer" error,
 * or none when there is no listener or the listener belongs to another user.
 */
#include "platform/linux/instance_client.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/instance_wire.h"
#include "platform/linux/runtime_folder.h"
#include "platform/linux/unique_fd.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

// Reads exactly `out.size()` bytes before `deadline`; false on end of stream, error or time.
bool ReadExactly(int fd, std::span<std::uint8_t> out, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < out.size()) {
    // The time left is recomputed on every pass, so all polls together share one deadline. For
    // example, with a 500 ms timeout and 300 ms spent, the next poll waits at most 200 ms.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout (0) or a poll error other than EINTR ends the read.
    if (ready <= 0) return false;
    const ssize_t n = read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means the peer closed before all the bytes came.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of a SIGPIPE that would end the process.
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string DisplayTag() {
  const char* display = std::getenv("DISPLAY");
  // WAYLAND_DISPLAY is used only when DISPLAY is unset or empty. Every other character becomes
  // '_', so ":0" gives "_0".
  if (display == nullptr || display[0] == '\0') display = std::getenv("WAYLAND_DISPLAY");
  if (display == nullptr || display[0] == '\0') return "nodisplay";
  std::string tag;
  for (const char* c = display; *c != '\0'; ++c) {
    const bool safe = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                      (*c >= '0' && *c <= '9') || *c == '.' || *c == '-';
    tag += safe ? *c : '_';
  }
  return tag;
}

std::optional<std::string> InstancePathStem(const std::string& name) {
  const auto folder = PrivateRuntimeFolder(name);
  if (!folder) return std::nullopt;
  return *folder + "/" + name + "-" + DisplayTag();
}

InstanceRequestResult RequestFromPrimary(const std::string& socketPath,
                                         const InstanceMessage& request, int timeoutMs) {
  InstanceRequestResult result;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path plus its terminating zero must fit in sun_path; a longer path returns the default
  // NoPrimary without trying.
  if (socketPath.size() >= sizeof address.sun_path) return result;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  linux_hid::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid() ||
      connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A failed socket or connect also leaves the outcome at NoPrimary.
    return result;
  }
  // Only this user's application may act on the request, and hear of it.
  ucred peer{};
  socklen_t length = sizeof peer;
  // SO_PEERCRED gives the listening process's credentials; a failed query is treated as another
  // user, and nothing is sent.
  if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
    result.outcome = InstanceRequestOutcome::OtherUser;
    return result;
  }
  // From here on the listener is this user's, so any failure before a reply is read counts as
  // NoAnswer.
  result.outcome = InstanceRequestOutcome::NoAnswer;
  // The deadline starts after the connect and the peer check, so only the write and the wait for
  // the reply use up timeoutMs.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const auto wire = instance_wire::EncodeAny(request);
  if (!wire || !WriteAll(fd.Get(), *wire)) return result;
  // ReadReply pulls the header and then the text through this callback, and each read is bound by
  // the same deadline.
  const auto reply = instance_wire::ReadReply([&fd, deadline](std::span<std::uint8_t> out) {
    return ReadExactly(fd.Get(), out, deadline);
  });
  if (!reply) return result;
  result.outcome = InstanceRequestOutcome::Answered;
  result.reply = *reply;
  return result;
}

std::optional<InstanceReply> HandToRunningCopy(const std::string& name,
                                               const InstanceMessage& request, int timeoutMs) {
  const auto stem = InstancePathStem(name);
  if (!stem) return std::nullopt;
  const InstanceRequestResult result = RequestFromPrimary(*stem + ".socket", request, timeoutMs);
  switch (result.outcome) {
    case InstanceRequestOutcome::Answered:
      return result.reply;
    case InstanceRequestOutcome::NoAnswer:
      return InstanceReply{.status = 1, .text = "the running " + name + " did not answer"};
    case InstanceRequestOutcome::NoPrimary:
    case InstanceRequestOutcome::OtherUser:
      break;
  }
  return std::nullopt;
}

}  // namespace qv
