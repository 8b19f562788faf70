#pragma once
// The single instance on a lock file and a Unix socket in a folder only this user can enter
// (platform/linux/instance_client.h names them). Names carry the display, so one copy runs
// per user and display.

#include <QByteArray>
#include <QSocketNotifier>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/instance_channel.h"

namespace qv {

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
  void SetRequestHandler(std::function<InstanceReply(const InstanceMessage&)> handler) override;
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
  void Deliver(const InstanceMessage& message);
  void Answer(std::uint64_t clientId, const InstanceMessage& request);

  std::string name_;
  InstanceTags own_;
  std::string lockPath_;
  std::string socketPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::unique_ptr<QSocketNotifier> listener_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::uint64_t nextClientId_ = 1;
  std::function<void(const InstanceMessage&)> handler_;
  std::function<InstanceReply(const InstanceMessage&)> requestHandler_;
  long primaryPid_ = 0;
};

}  // namespace qv
