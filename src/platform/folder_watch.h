#pragma once
// Which files of one folder other programs write, copy or move in while this one runs, as the
// system tells it: nothing is polled.

#include <filesystem>
#include <functional>
#include <string>

namespace qv {

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;

  // From now on calls `changed` on the event loop's thread with the name of each file of
  // `folder` that was written and closed, or moved in; this program's own writes included.
  // False when the folder cannot be watched.
  [[nodiscard]] virtual bool Start(const std::filesystem::path& folder,
                                   std::function<void(const std::string& name)> changed) = 0;
};

}  // namespace qv
