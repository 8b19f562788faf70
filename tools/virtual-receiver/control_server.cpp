/*
 * Runs the virtual receiver's control socket and its client. ServeControl binds an owner-only unix
 * stream socket, prints "ready" and polls the listener together with a signalfd for SIGINT and
 * SIGTERM. Each accepted connection from an allowed peer is served to its end before the next is
 * accepted. ServeConnection cuts the received bytes into newline-ended lines, hands each to
 * HandleCommand, which acts on the VirtualBus, and writes back one answer line. The two signals
 * must already be blocked in every thread, or the signalfd never sees them.
 */
#include "control_server.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

namespace qv::vr {

namespace {

// Repeats the call only while it fails with EINTR, so it suits any call that returns a negative
// value on failure, whether int or ssize_t.
template <typename Call>
auto Retry(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// Sole owner of a descriptor: copying is deleted so only one destructor closes it, and a failed
// open (-1) is held without being closed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) (void)::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int Get() const { return fd_; }

 private:
  int fd_;
};

// The path must fit with its terminating NUL; on Linux sun_path holds 108 bytes, so at most 107
// characters.
std::optional<sockaddr_un> Address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Loops because send may take only part of the text; a zero return counts as failure so the loop
// cannot spin. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        Retry([&] { return ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL); });
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Only the user who started the receiver (or root) may drive it.
bool PeerAllowed(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return peer.uid == ::geteuid() || peer.uid == 0;
}

std::optional<std::uint8_t> Byte(std::istringstream& in) {
  int value = -1;
  if (!(in >> value) || value < 0 || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// DPI-level reports at `rate` a second for `seconds`, levels 0..5 in turn, paced by the clock.
std::string Flood(VirtualBus& bus, std::size_t node, int rate, int seconds) {
  using Clock = std::chrono::steady_clock;
  // Paced by the clock, not by counting sleeps: with rate 1000 and 1500 µs elapsed, due is 1500 *
  // 1000 / 1000000 + 1 = 2. The +1 sends the first report at once. At high rates each 500 µs pass
  // catches up several reports.
  const auto start = Clock::now();
  const long total = static_cast<long>(rate) * seconds;
  long sent = 0;
  while (sent < total) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    const long due = std::min<long>(total, elapsed * rate / 1'000'000 + 1);
    for (; sent < due; ++sent) {
      const auto level = static_cast<std::uint8_t>(sent % 6);
      // Stops at the first refused report; the reports before it have already gone out.
      if (!bus.SendUnsolicited(node, FirmwareModel::DpiLevelReport(level))) {
        return "error: not possible on this node";
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  std::ostringstream out;
  // sent is at least 1 here, because rate and seconds are both at least 1. For 2000 reports the
  // last level is 1999 % 6 = 1.
  out << "ok " << sent << " reports in " << took << " s, last level " << (sent - 1) % 6;
  return out.str();
}

// Serves one connection to its end. false when "quit" came.
bool ServeConnection(VirtualBus& bus, int fd) {
  // pending keeps a partial line across reads, and several lines arriving in one read are answered
  // in order.
  std::string pending;
  char buffer[512];
  for (;;) {
    const ssize_t n = Retry([&] { return ::recv(fd, buffer, sizeof buffer, 0); });
    // Peer closed or read failed: this connection ends, but the server keeps going.
    if (n <= 0) return true;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      bool quit = false;
      // After "quit" the server stops even if the answer could not be written.
      if (!WriteAll(fd, HandleCommand(bus, line, quit) + "\n")) return !quit;
      if (quit) return false;
    }
    // Checked only after every complete line is removed, so only an unterminated line over 4096
    // bytes drops the connection.
    if (pending.size() > 4096) return true;  // no command is that long
  }
}

}  // namespace

// Every verb but quit needs a valid node index first. An empty line, or an unknown verb without a
// node, therefore answers "no such node" rather than "unknown command".
std::string HandleCommand(VirtualBus& bus, const std::string& line, bool& quit) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "quit") {
    quit = true;
    return "ok";
  }
  std::size_t node = 0;
  if (!(in >> node) || node >= bus.NodeCount()) return "error: no such node";
  bool done = false;
  if (verb == "plug" || verb == "unplug") {
    done = bus.Plug(node, verb == "plug");
  } else if (verb == "answer") {
    std::string mode;
    in >> mode;
    if (mode != "on" && mode != "off") return "error: answer takes on or off";
    done = bus.SetAnswering(node, mode == "on");
  } else if (verb == "dpi" || verb == "battery") {
    const auto value = Byte(in);
    if (!value) return "error: a value 0..255 is needed";
    done = bus.SendUnsolicited(node, verb == "dpi" ? FirmwareModel::DpiLevelReport(*value)
                                                   : FirmwareModel::BatteryReport(*value));
  } else if (verb == "flood") {
    int rate = 0;
    int seconds = 0;
    // Flood runs inside this call, so no other connection and no signal is handled until it
    // finishes, for up to 600 seconds.
    if (!(in >> rate >> seconds) || rate <= 0 || rate > 1'000'000 || seconds <= 0 ||
        seconds > 600) {
      return "error: flood takes a rate per second and seconds";
    }
    return Flood(bus, node, rate, seconds);
  } else if (verb == "restore") {
    done = bus.SendUnsolicited(node, FirmwareModel::RestoreTriggerReport());
  } else if (verb == "state") {
    return bus.StateJson(node).value_or("error: no such node");
  } else {
    return "error: unknown command";
  }
  return done ? "ok" : "error: not possible on this node";
}

bool ServeControl(VirtualBus& bus, const std::string& path) {
  const auto address = Address(path);
  if (!address) return false;
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.Get() < 0) return false;
  (void)::unlink(path.c_str());
  // The mask keeps group and others out from the moment bind creates the file, before chmod runs;
  // it is restored straight after bind.
  const mode_t old = ::umask(077);  // the socket is born owner-only
  const int bound =
      ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  ::umask(old);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(listener.Get(), 8) != 0) {
    return false;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  Fd signalFd(::signalfd(-1, &signals, SFD_CLOEXEC));
  if (signalFd.Get() < 0) return false;
  // Printed only after listen succeeds and flushed at once, so a process reading stdout knows
  // commands can be sent.
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    pollfd fds[2] = {{.fd = listener.Get(), .events = POLLIN, .revents = 0},
                     {.fd = signalFd.Get(), .events = POLLIN, .revents = 0}};
    if (Retry([&] { return ::poll(fds, 2, -1); }) < 0) break;
    // A signal is checked before the listener, so it wins even when a connection is waiting.
    if (fds[1].revents != 0) break;
    if (fds[0].revents == 0) continue;
    Fd connection(Retry([&] { return ::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC); }));
    if (connection.Get() < 0) continue;
    // A refused peer is closed without any answer; its client then reads nothing.
    if (!PeerAllowed(connection.Get())) continue;
    if (!ServeConnection(bus, connection.Get())) break;
  }
  (void)::unlink(path.c_str());
  return true;
}

// Exit status 2 means the server could not be reached or written to, 1 means an "error" answer or
// no answer, and 0 means success.
int SendControl(const std::string& path, const std::string& line) {
  const auto address = Address(path);
  if (!address) return 2;
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0 || Retry([&] {
                        return ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&*address),
                                         sizeof *address);
                      }) != 0) {
    std::fprintf(stderr, "virtual-receiver: cannot reach %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 2;
  }
  if (!WriteAll(fd.Get(), line + "\n")) return 2;
  std::string answer;
  char buffer[4096];
  // Reads until the first newline; any bytes after it in the same read are printed too.
  while (answer.find('\n') == std::string::npos) {
    const ssize_t n = Retry([&] { return ::recv(fd.Get(), buffer, sizeof buffer, 0); });
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  std::fputs(answer.c_str(), stdout);
  return answer.starts_with("error") || answer.empty() ? 1 : 0;
}

}  // namespace qv::vr
