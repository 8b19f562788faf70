#pragma once
// The file system that presents the virtual nodes: one file hidraw<N> per node, answering the
// hidraw ioctls, one report per read() and per write(), and poll().

#include <memory>
#include <string>
#include <thread>

#include "virtual_bus.h"

struct fuse;

namespace qv::vr {

class NodeFs {
 public:
  // Mounts at mountPoint and serves on threads of its own; nullptr when mounting fails.
  [[nodiscard]] static std::unique_ptr<NodeFs> Mount(VirtualBus& bus,
                                                     const std::string& mountPoint);
  ~NodeFs();  // unmounts
  NodeFs(const NodeFs&) = delete;
  NodeFs& operator=(const NodeFs&) = delete;

  [[nodiscard]] static std::string NodeName(std::size_t node);

 private:
  NodeFs() = default;
  fuse* fuse_ = nullptr;
  std::thread loop_;
};

}  // namespace qv::vr
