/*
 * Shared plumbing for compositor focus sources. ConnectUnixSocket opens the stream, Watch hands it
 * to a thread that passes each chunk read to a derived class's parser, and Report turns a new
 * focused window into a ForegroundProgram. That program is posted to the event loop, and the
 * handler runs there. last_ drops repeated reports, and the shared alive_ flag lets tasks already
 * posted see that the source has stopped.
 */
#include "platform/linux/socket_focus_source.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux/proc_program.h"

namespace qv::linux_focus {

UniqueFd ConnectUnixSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path plus its terminating NUL must fit in sun_path, and an empty path is refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) return UniqueFd();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return fd;
  const int connected = RetryOnEintr([&] {
    return ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  });
  return connected == 0 ? std::move(fd) : UniqueFd();
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n =
        RetryOnEintr([&] { return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

SocketFocusSource::SocketFocusSource(EventLoop& loop, std::string name)
    : loop_(loop), name_(std::move(name)) {}

SocketFocusSource::~SocketFocusSource() {
  StopWatching();
}

void SocketFocusSource::StopWatching() {
  watch_.reset();
  *alive_ = false;
}

std::string SocketFocusSource::ResolvePath(const std::string& path) const {
  return ResolveLinks(path);
}

bool SocketFocusSource::Watch(UniqueFd socket, std::function<bool(std::string_view)> read) {
  socket_ = std::move(socket);
  const int fd = socket_.Get();
  // The thread ends when the lambda returns false: end of stream, a read error, or the reader
  // rejecting the bytes. A message split across two reads must be reassembled by the reader.
  watch_ = linux_hid::FdWatchThread::Start(fd, [fd, read = std::move(read)] {
    char buffer[65536];
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, buffer, sizeof buffer); });
    // The compositor went away: the thread ends, and the focus stays where it was last seen.
    if (n <= 0) return false;
    return read(std::string_view(buffer, static_cast<std::size_t>(n)));
  });
  return watch_ != nullptr;
}

void SocketFocusSource::Report(int pid, const std::string& windowClass) {
  std::pair<int, std::string> window{pid, windowClass};
  // Repeats are judged on the pid and class together, so the same pid with a new class still
  // reports.
  if (last_ == window) return;
  last_ = window;
  // /proc is read here on the watch thread, keeping that work off the event loop's thread.
  ForegroundProgram program = DescribeProcess(pid, windowClass);
  loop_.Post([this, alive = alive_, program = std::move(program)] {
    // handler_ is read only on the loop's thread, inside the posted task.
    if (*alive && handler_) handler_(program);
  });
}

}  // namespace qv::linux_focus
