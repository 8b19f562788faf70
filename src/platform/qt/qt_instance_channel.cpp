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

#include "platform/instance_wire.h"
#include "platform/linux/instance_client.h"

namespace qv {
namespace {

constexpr int kConnectTimeoutMs = 1000;
// A client that connects and says nothing is dropped after this.
constexpr int kIdleClientMs = 2000;

struct PeerCredentials {
  long pid = 0;
  uid_t uid = 0;
};

std::optional<PeerCredentials> PeerOf(int descriptor) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) {
    return std::nullopt;
  }
  return PeerCredentials{.pid = cred.pid, .uid = cred.uid};
}

bool SameUser(const std::optional<PeerCredentials>& peer) {
  return peer.has_value() && peer->uid == geteuid();
}

}  // namespace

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
  const auto stem = InstancePathStem(name_);
  if (!stem) return false;
  lockPath_ = *stem + ".lock";
  socketPath_ = *stem + ".socket";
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

void QtInstanceChannel::SetRequestHandler(
    std::function<InstanceReply(const InstanceMessage&)> handler) {
  requestHandler_ = std::move(handler);
}

// One connected second copy or command-line tool: its message or request arrives in one piece
// or not at all. A request keeps the connection for the answer.
class QtInstanceChannel::Client {
 public:
  Client(QtInstanceChannel& channel, int fd, std::uint64_t id)
      : channel_(channel), fd_(fd), id_(id), notifier_(fd, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Read(); });
    idle_.setSingleShot(true);
    QObject::connect(&idle_, &QTimer::timeout, [this] { channel_.Drop(this); });
    idle_.start(kIdleClientMs);
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  [[nodiscard]] std::uint64_t Id() const { return id_; }
  // The answer is short enough for the socket's buffer; a tool that left misses it.
  void Reply(const std::vector<std::uint8_t>& wire) {
    (void)::send(fd_, wire.data(), wire.size(), MSG_NOSIGNAL);
  }
  // A tool that sends nothing more after its request and closed its end no longer waits.
  [[nodiscard]] bool Gone() const {
    std::uint8_t byte = 0;
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }

 private:
  void Read() {
    // Only up to where the next part's length is known, so a message is never read past.
    const auto length = instance_wire::MessageLength(std::span(wire_).first(size_));
    if (!length) {
      channel_.Drop(this);
      return;
    }
    wire_.resize(*length);
    const ssize_t got = ::recv(fd_, wire_.data() + size_, *length - size_, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
      channel_.Drop(this);
      return;
    }
    size_ += static_cast<std::size_t>(got);
    const auto whole = instance_wire::MessageLength(std::span(wire_).first(size_));
    if (!whole) {
      channel_.Drop(this);
      return;
    }
    if (size_ < *whole) return;
    const InstanceMessage message = instance_wire::DecodeAny(wire_);
    notifier_.setEnabled(false);
    QtInstanceChannel& channel = channel_;
    // Handled from the loop, not inside this notifier's signal: the handler may end the
    // program and release the channel, clients included.
    if (instance_wire::IsRequest(message.number)) {
      idle_.stop();  // the answer may take as long as a download
      QTimer::singleShot(0, channel.listener_.get(),
                         [&channel, id = id_, message] { channel.Answer(id, message); });
      return;
    }
    channel.Drop(this);
    QTimer::singleShot(0, channel.listener_.get(),
                       [&channel, message] { channel.Deliver(message); });
  }

  QtInstanceChannel& channel_;
  int fd_;
  std::uint64_t id_;
  QSocketNotifier notifier_;
  QTimer idle_;
  std::vector<std::uint8_t> wire_;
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
    clients_.push_back(std::make_unique<Client>(*this, fd, nextClientId_++));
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

void QtInstanceChannel::Deliver(const InstanceMessage& message) {
  if (message.tags != own_ || !handler_) return;
  handler_(message);
}

void QtInstanceChannel::Answer(std::uint64_t clientId, const InstanceMessage& request) {
  const auto asker = std::find_if(clients_.begin(), clients_.end(),
                                  [clientId](const auto& c) { return c->Id() == clientId; });
  if (asker == clients_.end()) return;
  // A request whose tool gave up or was ended is dropped, never carried out later.
  if ((*asker)->Gone()) {
    Drop(asker->get());
    return;
  }
  const bool ours = request.tags == own_;
  InstanceReply reply{.status = 1, .text = "the running qv217r-config takes no requests"};
  if (ours && requestHandler_) reply = requestHandler_(request);
  // The handler runs the loop: the client may have gone, or the channel released it.
  const auto found = std::find_if(clients_.begin(), clients_.end(),
                                  [clientId](const auto& c) { return c->Id() == clientId; });
  if (found == clients_.end()) return;
  if (ours) (*found)->Reply(instance_wire::EncodeReply(reply));
  Drop(found->get());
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
    const auto wire = instance_wire::EncodeMessage(number, {.tag16 = tag16, .tag32 = tag32});
    sent = ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(wire.size());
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
