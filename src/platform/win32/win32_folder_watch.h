#pragma once
// The folder watch on ReadDirectoryChangesW: a thread waits on the folder's change records and
// hands the names to the event loop.

#include <memory>
#include <thread>

#include "platform/event_loop.h"
#include "platform/folder_watch.h"
#include "platform/win32/unique_handle.h"

namespace qv::win32 {

class Win32FolderWatch final : public FolderWatch {
 public:
  explicit Win32FolderWatch(EventLoop& loop);
  ~Win32FolderWatch() override;
  Win32FolderWatch(const Win32FolderWatch&) = delete;
  Win32FolderWatch& operator=(const Win32FolderWatch&) = delete;

  [[nodiscard]] bool Start(const std::filesystem::path& folder,
                           std::function<void(const std::string& name)> changed) override;

 private:
  struct Receiver;
  struct Reading;
  [[nodiscard]] bool Read();
  void Loop();

  EventLoop& loop_;
  UniqueHandle folder_;
  UniqueHandle stop_;      // an event that ends the thread
  UniqueHandle readDone_;  // the outstanding read's event
  std::unique_ptr<Reading> reading_;
  // Shared with the tasks posted to the loop, which may run after the watch went.
  std::shared_ptr<Receiver> receiver_;
  std::thread thread_;
};

}  // namespace qv::win32
