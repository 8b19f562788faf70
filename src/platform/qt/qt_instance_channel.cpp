#include "platform/qt/qt_instance_channel.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv {
namespace {

// number (4), tag16 (2), tag32 (4), little-endian.
constexpr int kWireSize = 10;
constexpr int kConnectTimeoutMs = 1000;
// A client that connects and says nothing is dropped after this.
constexpr int kIdleClientMs = 2000;

QByteArray Encode(int number, std::uint16_t tag16, std::uint32_t tag32) {
  QByteArray wire(kWireSize, '\0');
  const auto n = static_cast<std::uint32_t>(number);
  for (int i = 0; i < 4; ++i) wire[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  for (int i = 0; i < 2; ++i) wire[4 + i] = static_cast<char>((tag16 >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) wire[6 + i] = static_cast<char>((tag32 >> (8 * i)) & 0xFF);
  return wire;
}

std::uint32_t ReadLe(const QByteArray& wire, int offset, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(wire[offset + i])) << (8 * i);
  }
  return value;
}

bool PrivateDirectory(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

struct PeerCredentials {
  long pid = 0;
  uid_t uid = 0;
};

std::optional<PeerCredentials> PeerOf(int descriptor) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (descriptor < 0 ||
      getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) {
    return std::nullopt;
  }
  return PeerCredentials{.pid = cred.pid, .uid = cred.uid};
}

bool SameUser(const std::optional<PeerCredentials>& peer) {
  return peer.has_value() && peer->uid == geteuid();
}

}  // namespace

std::optional<std::string> PrivateRuntimeFolder(const std::string& base) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && PrivateDirectory(runtime)) return runtime;
  const std::string own = "/tmp/" + base + "-" + std::to_string(geteuid());
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Someone else may have made it first: use it only if it is ours and closed to others.
  if (!PrivateDirectory(own)) return std::nullopt;
  return own;
}

std::string DisplayTag() {
  const char* display = std::getenv("DISPLAY");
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

bool ProcessRunning(long pid) {
  if (pid <= 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A process that ended but was not reaped yet still answers kill(); it runs no more.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

bool WaitForProcessExit(long pid, int timeoutMs) {
  constexpr int kPollMs = 10;
  for (int waited = 0; ProcessRunning(pid); waited += kPollMs) {
    if (waited >= timeoutMs) return false;
    QThread::msleep(kPollMs);
  }
  return true;
}

bool KillProcess(long pid) {
  return pid > 1 && kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

QtInstanceChannel::QtInstanceChannel(std::string name, InstanceTags own)
    : name_(std::move(name)), own_(own) {}

QtInstanceChannel::~QtInstanceChannel() {
  Release();
}

bool QtInstanceChannel::ResolvePaths() {
  if (!socketPath_.empty()) return true;
  const auto folder = PrivateRuntimeFolder(name_);
  if (!folder) return false;
  const std::string stem = *folder + "/" + name_ + "-" + DisplayTag();
  lockPath_ = stem + ".lock";
  socketPath_ = stem + ".socket";
  return true;
}

std::string QtInstanceChannel::SocketPath() const {
  return socketPath_;
}

InstanceClaim QtInstanceChannel::TryBecomePrimary() {
  if (lockFd_ >= 0) return InstanceClaim::Primary;
  if (!ResolvePaths()) return InstanceClaim::Unavailable;
  const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceClaim::Unavailable;
  // The kernel drops the lock when the holder dies, so a killed copy leaves nothing stale here.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? InstanceClaim::OtherRunning : InstanceClaim::Unavailable;
  }
  lockFd_ = fd;
  return InstanceClaim::Primary;
}

bool QtInstanceChannel::Listen() {
  if (lockFd_ < 0) return false;
  if (listenFd_ >= 0) return true;
  sockaddr_un address{};
  if (socketPath_.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  // Holding the lock, any socket file left here belongs to a copy that was killed.
  ::unlink(socketPath_.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The folder is private already; the socket file is closed to others as well.
  const mode_t oldMask = ::umask(077);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(oldMask);
  if (!bound || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  listener_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(listener_.get(), &QSocketNotifier::activated, [this] { Accept(); });
  return true;
}

void QtInstanceChannel::SetMessageHandler(std::function<void(const InstanceMessage&)> handler) {
  handler_ = std::move(handler);
}

// One connected second copy: its message arrives in one piece or not at all.
class QtInstanceChannel::Client {
 public:
  Client(QtInstanceChannel& channel, int fd)
      : channel_(channel), fd_(fd), notifier_(fd, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Read(); });
    idle_.setSingleShot(true);
    QObject::connect(&idle_, &QTimer::timeout, [this] { channel_.Drop(this); });
    idle_.start(kIdleClientMs);
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

 private:
  void Read() {
    const ssize_t got = ::recv(fd_, wire_.data() + size_, wire_.size() - size_, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
      channel_.Drop(this);
      return;
    }
    size_ += static_cast<std::size_t>(got);
    if (size_ < wire_.size()) return;
    notifier_.setEnabled(false);
    const QByteArray wire(reinterpret_cast<const char*>(wire_.data()), kWireSize);
    QtInstanceChannel& channel = channel_;
    channel.Drop(this);
    // Handled from the loop, not inside this notifier's signal: the handler may end the
    // program and release the channel, clients included.
    QTimer::singleShot(0, channel.listener_.get(), [&channel, wire] { channel.Deliver(wire); });
  }

  QtInstanceChannel& channel_;
  int fd_;
  QSocketNotifier notifier_;
  QTimer idle_;
  std::array<std::uint8_t, kWireSize> wire_{};
  std::size_t size_ = 0;
};

void QtInstanceChannel::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!SameUser(PeerOf(fd))) {
      ::close(fd);
      continue;
    }
    clients_.push_back(std::make_unique<Client>(*this, fd));
  }
}

void QtInstanceChannel::Drop(Client* client) {
  // Deleted from the loop: the client may be inside one of its own signals.
  const auto found = std::find_if(clients_.begin(), clients_.end(),
                                  [client](const auto& c) { return c.get() == client; });
  if (found == clients_.end()) return;
  Client* const released = found->release();
  clients_.erase(found);
  QTimer::singleShot(0, [released] { delete released; });
}

void QtInstanceChannel::Deliver(const QByteArray& wire) {
  const InstanceMessage message{
      .number = static_cast<int>(ReadLe(wire, 0, 4)),
      .tags = {.tag16 = static_cast<std::uint16_t>(ReadLe(wire, 4, 2)),
               .tag32 = ReadLe(wire, 6, 4)},
  };
  if (message.tags != own_ || !handler_) return;
  handler_(message);
}

bool QtInstanceChannel::Send(int number, std::uint16_t tag16, std::uint32_t tag32) {
  if (!ResolvePaths()) return false;
  sockaddr_un address{};
  if (socketPath_.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A send that stalls (a primary that stopped reading) gives up instead of hanging the start.
  const timeval timeout{.tv_sec = kConnectTimeoutMs / 1000, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  const auto peer = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                        ? PeerOf(fd)
                        : std::nullopt;
  bool sent = false;
  if (SameUser(peer)) {
    const QByteArray wire = Encode(number, tag16, tag32);
    sent = ::send(fd, wire.constData(), kWireSize, MSG_NOSIGNAL) == kWireSize;
  }
  ::close(fd);
  if (sent) primaryPid_ = peer->pid;
  return sent;
}

bool QtInstanceChannel::WaitForPrimaryExit(int timeoutMs) {
  return primaryPid_ > 0 && WaitForProcessExit(primaryPid_, timeoutMs);
}

bool QtInstanceChannel::TerminatePrimary() {
  // Never this process: in one process both ends may exist (tests).
  if (primaryPid_ <= 0 || primaryPid_ == getpid()) return false;
  return KillProcess(primaryPid_);
}

void QtInstanceChannel::Release() {
  clients_.clear();
  listener_.reset();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(socketPath_.c_str());
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

}  // namespace qv
