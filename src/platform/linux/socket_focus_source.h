#pragma once
// What the compositors' focus sources share: a Unix socket that a thread sleeps on, the bytes
// it reads handed to a reader that finds focus changes in them, and each change described from
// /proc and posted to the event loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/focus_source.h"
#include "platform/linux/fd_watch_thread.h"
#include "platform/linux/unique_fd.h"

namespace qv::linux_focus {

using linux_hid::RetryOnEintr;
using linux_hid::UniqueFd;

// A connected stream socket at `path`; invalid when nobody listens there.
[[nodiscard]] UniqueFd ConnectUnixSocket(const std::string& path);
// Writes all of `bytes`; false when the socket refused them.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

class SocketFocusSource : public FocusSource {
 public:
  // `name` is the source's name; `read` gets each chunk of bytes on the watch thread and
  // answers whether the stream is still good.
  SocketFocusSource(EventLoop& loop, std::string name);
  ~SocketFocusSource() override;
  SocketFocusSource(const SocketFocusSource&) = delete;
  SocketFocusSource& operator=(const SocketFocusSource&) = delete;

  std::string_view Name() const override { return name_; }
  void SetFocusHandler(std::function<void(const ForegroundProgram&)> handler) override {
    handler_ = std::move(handler);
  }
  std::string ResolvePath(const std::string& path) const override;

 protected:
  // Starts the watch thread on `socket`; false when it cannot.
  [[nodiscard]] bool Watch(UniqueFd socket, std::function<bool(std::string_view)> read);
  // On the watch thread: the window of process `pid` (0: unknown) with class `windowClass` has
  // the focus. A repeat of the last report is dropped.
  void Report(int pid, const std::string& windowClass);
  // Stops the thread; a derived class calls it first in its destructor.
  void StopWatching();

 private:
  EventLoop& loop_;
  std::string name_;
  UniqueFd socket_;
  std::function<void(const ForegroundProgram&)> handler_;
  std::optional<std::pair<int, std::string>> last_;  // the watch thread's own
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<linux_hid::FdWatchThread> watch_;
};

}  // namespace qv::linux_focus
