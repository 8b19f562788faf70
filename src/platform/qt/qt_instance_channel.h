#pragma once
// The single instance on a lock file and a Unix socket in a folder only this user can enter:
// $XDG_RUNTIME_DIR, or a 0700 folder of our own under /tmp. Names carry the display, so one
// copy runs per user and display.

#include <QByteArray>
#include <QSocketNotifier>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/instance_channel.h"

namespace qv {

// A folder private to this user: $XDG_RUNTIME_DIR when it is one, else /tmp/<base>-<uid>,
// created with mode 0700. None when neither is a directory owned by us with no access for
// others.
[[nodiscard]] std::optional<std::string> PrivateRuntimeFolder(const std::string& base);

// The display this process shows on, reduced to characters safe in a file name.
[[nodiscard]] std::string DisplayTag();

// Liveness and ending of another process of this user.
[[nodiscard]] bool ProcessRunning(long pid);
[[nodiscard]] bool WaitForProcessExit(long pid, int timeoutMs);
[[nodiscard]] bool KillProcess(long pid);

class QtInstanceChannel final : public InstanceChannel {
 public:
  // `name` names the lock and the socket; `own` are the tags incoming messages must carry.
  QtInstanceChannel(std::string name, InstanceTags own);
  ~QtInstanceChannel() override;
  QtInstanceChannel(const QtInstanceChannel&) = delete;
  QtInstanceChannel& operator=(const QtInstanceChannel&) = delete;

  [[nodiscard]] InstanceClaim TryBecomePrimary() override;
  [[nodiscard]] bool Listen() override;
  void SetMessageHandler(std::function<void(const InstanceMessage&)> handler) override;
  [[nodiscard]] bool Send(int number, std::uint16_t tag16, std::uint32_t tag32) override;
  [[nodiscard]] bool WaitForPrimaryExit(int timeoutMs) override;
  [[nodiscard]] bool TerminatePrimary() override;
  void Release() override;

  // Where the socket lives, once a folder was found.
  [[nodiscard]] std::string SocketPath() const;

 private:
  class Client;
  [[nodiscard]] bool ResolvePaths();
  void Accept();
  void Drop(Client* client);
  void Deliver(const QByteArray& wire);

  std::string name_;
  InstanceTags own_;
  std::string lockPath_;
  std::string socketPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::unique_ptr<QSocketNotifier> listener_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::function<void(const InstanceMessage&)> handler_;
  long primaryPid_ = 0;
};

}  // namespace qv
