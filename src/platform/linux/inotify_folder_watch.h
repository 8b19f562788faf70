#pragma once
// The folder watch on inotify: a thread sleeps on its descriptor and hands the names to the
// event loop.

#include <memory>

#include "platform/event_loop.h"
#include "platform/folder_watch.h"
#include "platform/linux/fd_watch_thread.h"
#include "platform/linux/unique_fd.h"

namespace qv::linux_os {

class InotifyFolderWatch final : public FolderWatch {
 public:
  explicit InotifyFolderWatch(EventLoop& loop);
  ~InotifyFolderWatch() override;
  InotifyFolderWatch(const InotifyFolderWatch&) = delete;
  InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

  [[nodiscard]] bool Start(const std::filesystem::path& folder,
                           std::function<void(const std::string& name)> changed) override;

 private:
  struct Receiver;
  [[nodiscard]] bool Drain() const;

  EventLoop& loop_;
  linux_hid::UniqueFd inotify_;
  // Shared with the tasks posted to the loop, which may run after the watch went.
  std::shared_ptr<Receiver> receiver_;
  std::unique_ptr<linux_hid::FdWatchThread> thread_;
};

}  // namespace qv::linux_os
