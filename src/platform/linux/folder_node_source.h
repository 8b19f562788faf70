#pragma once
// Nodes from a plain folder, watched with inotify: every entry named hidraw<something> without
// a dot is a node; its release number is in the sidecar file <node>.version beside it.

#include <memory>
#include <string>

#include "platform/linux/fd_watch_thread.h"
#include "platform/linux/node_source.h"

namespace qv::linux_hid {

class FolderNodeSource final : public NodeSource {
 public:
  explicit FolderNodeSource(std::string folder);
  ~FolderNodeSource() override;
  [[nodiscard]] bool Start(Sink sink, std::vector<NodeEvent>& present) override;

  [[nodiscard]] static bool IsNodeName(const std::string& name);

 private:
  [[nodiscard]] NodeEvent Added(const std::string& name) const;
  [[nodiscard]] bool DrainEvents();

  std::string folder_;
  Sink sink_;
  UniqueFd inotify_;
  std::unique_ptr<FdWatchThread> thread_;
};

}  // namespace qv::linux_hid
