#pragma once
// The single instance as Windows programs of this kind keep it: a named semaphore in the
// user's session claims the instance, and a second copy finds the running one's main window
// by its class and caption and posts it one of the two messages, both tags in wParam and
// lParam. The messages are let through the message filter of user-interface privilege
// isolation while the window listens.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/event_loop.h"
#include "platform/instance_channel.h"
#include "platform/win32/unique_handle.h"

namespace qv::win32 {

class Win32FormWindow;

struct InstanceIdentity {
  std::wstring semaphore;    // without the Local\ prefix
  std::wstring windowClass;  // of the main window
  std::wstring caption;      // of the main window once it runs
  std::string pipe;          // names the command-line tool's pipe (InstancePipeName)
};

class Win32InstanceChannel final : public InstanceChannel {
 public:
  // Requests from the command-line tool are answered on `loop`'s thread.
  Win32InstanceChannel(EventLoop& loop, InstanceIdentity identity, InstanceTags own);
  ~Win32InstanceChannel() override;
  Win32InstanceChannel(const Win32InstanceChannel&) = delete;
  Win32InstanceChannel& operator=(const Win32InstanceChannel&) = delete;

  // The window whose messages arrive; made after the claim, before Listen.
  void AttachWindow(Win32FormWindow& window) { window_ = &window; }
  // Where a failure to listen is told (the pipe's name taken).
  void SetDiagnostic(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  [[nodiscard]] InstanceClaim TryBecomePrimary() override;
  [[nodiscard]] bool Listen() override;
  void SetMessageHandler(std::function<void(const InstanceMessage&)> handler) override;
  void SetRequestHandler(std::function<InstanceReply(const InstanceMessage&)> handler) override;
  [[nodiscard]] bool Send(int number, std::uint16_t tag16, std::uint32_t tag32) override;
  [[nodiscard]] bool WaitForPrimaryExit(int timeoutMs) override;
  [[nodiscard]] bool TerminatePrimary() override;
  void Release() override;

 private:
  void AllowMessages(bool allow);
  // The pipe's server, on a thread of its own: one client at a time, with the next instance
  // listening meanwhile.
  void ServePipe(void* first /* HANDLE of the pipe's first instance */,
                 const std::weak_ptr<bool>& alive);
  // Waits for a client on the instance; false when stopped or the connection failed.
  [[nodiscard]] bool Connect(void* pipe /* HANDLE */, void* connectDone /* HANDLE, an event */);
  void Answer(void* pipe, const std::weak_ptr<bool>& alive);

  EventLoop& loop_;
  InstanceIdentity identity_;
  InstanceTags own_;
  Win32FormWindow* window_ = nullptr;
  UniqueHandle semaphore_;
  bool listening_ = false;
  unsigned long primaryPid_ = 0;
  std::function<void(const InstanceMessage&)> handler_;
  std::function<InstanceReply(const InstanceMessage&)> requests_;
  std::function<void(const std::string&)> log_;
  // Gone once released: a request still queued on the loop then finds nobody to answer it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  UniqueHandle stopEvent_;
  std::thread server_;
};

}  // namespace qv::win32
