// virtual-receiver: stands in for the mouse's USB receiver in end-to-end tests. It mounts a
// file system whose files behave like the receiver's hidraw nodes, lists the plugged ones in a
// plain device folder (the folder that QV217R_HIDRAW_DIR names), and takes commands on a
// control socket.
//
//   BASE/fuse/hidrawN           the nodes (FUSE)
//   BASE/dev/hidrawN            a link to each plugged node, with hidrawN.version beside it
//   BASE/control                the control socket, owner-only
//
// Usage: virtual-receiver --base BASE [--receivers N] [--plain-node] [--vid HEX] [--pid HEX]
//                         [--version HEX] [--guard N] [--latency-ms N] [--unplugged]
//   --plain-node adds, as hidraw0, a node with the receiver's ids but no command interface.
//        virtual-receiver --base BASE --send "COMMAND"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control_server.h"
#include "node_fs.h"
#include "profiles/profile_record.h"
#include "base/settings.h"
#include "virtual_bus.h"

namespace {

using qv::vr::NodeFs;
using qv::vr::NodeSpec;
using qv::vr::VirtualBus;

struct Options {
  std::string base;
  std::string send;
  int receivers = 1;
  bool plainNode = false;
  std::uint16_t vendorId = qv::kDefaultReceiverVid;
  std::uint16_t productId = qv::kDefaultReceiverPid;
  std::uint16_t version = 0x0105;
  int guard = qv::kCheckByteGuard;
  int latencyMs = 1;
  bool unplugged = false;
};

bool ParseNumber(const char* text, int base, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, base);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > max) return false;
  out = value;
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long number = 0;
    if (arg == "--plain-node") {
      options.plainNode = true;
    } else if (arg == "--unplugged") {
      options.unplugged = true;
    } else if (value == nullptr) {
      return false;
    } else if (arg == "--base") {
      options.base = value;
    } else if (arg == "--send") {
      options.send = value;
    } else if (arg == "--receivers" && ParseNumber(value, 10, 8, number)) {
      options.receivers = static_cast<int>(number);
    } else if (arg == "--vid" && ParseNumber(value, 16, 0xFFFF, number)) {
      options.vendorId = static_cast<std::uint16_t>(number);
    } else if (arg == "--pid" && ParseNumber(value, 16, 0xFFFF, number)) {
      options.productId = static_cast<std::uint16_t>(number);
    } else if (arg == "--version" && ParseNumber(value, 16, 0xFFFF, number)) {
      options.version = static_cast<std::uint16_t>(number);
    } else if (arg == "--guard" && ParseNumber(value, 10, 255, number)) {
      options.guard = static_cast<int>(number);
    } else if (arg == "--latency-ms" && ParseNumber(value, 10, 60000, number)) {
      options.latencyMs = static_cast<int>(number);
    } else {
      return false;
    }
    if (value != nullptr && arg != "--plain-node" && arg != "--unplugged") ++i;
  }
  return !options.base.empty();
}

std::vector<NodeSpec> Specs(const Options& options) {
  std::vector<NodeSpec> specs;
  // First, so that a reader that took the first device with the right ids would take it.
  if (options.plainNode) {
    specs.push_back(NodeSpec{.vendorId = options.vendorId,
                             .productId = options.productId,
                             .versionNumber = options.version,
                             .descriptor = qv::vr::MouseOnlyDescriptor(),
                             .commandInterface = false,
                             .guard = 0,
                             .latencyMs = options.latencyMs,
                             .pluggedIn = !options.unplugged});
  }
  for (int i = 0; i < options.receivers; ++i) {
    specs.push_back(NodeSpec{.vendorId = options.vendorId,
                             .productId = options.productId,
                             .versionNumber = static_cast<std::uint16_t>(options.version + i),
                             .descriptor = qv::vr::ReceiverDescriptor(),
                             .commandInterface = true,
                             .guard = static_cast<std::uint8_t>(options.guard),
                             .latencyMs = options.latencyMs,
                             .pluggedIn = !options.unplugged});
  }
  return specs;
}

// The device folder lists plugged nodes only: the release number first, then the link, so a
// watcher that sees the link finds the number already there.
class DeviceFolder {
 public:
  DeviceFolder(std::string folder, std::string mount)
      : folder_(std::move(folder)), mount_(std::move(mount)) {}

  void Update(const VirtualBus& bus, std::size_t node, bool pluggedIn) const {
    const std::string name = NodeFs::NodeName(node);
    const std::string link = folder_ + "/" + name;
    const std::string version = link + ".version";
    if (!pluggedIn) {
      (void)::unlink(link.c_str());
      (void)::unlink(version.c_str());
      return;
    }
    if (FILE* file = std::fopen(version.c_str(), "w")) {
      std::fprintf(file, "%04x\n", bus.VersionNumber(node));
      std::fclose(file);
    }
    if (::symlink((mount_ + "/" + name).c_str(), link.c_str()) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "virtual-receiver: cannot link %s: %s\n", link.c_str(),
                   std::strerror(errno));
    }
  }

 private:
  std::string folder_;
  std::string mount_;
};

bool MakeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: virtual-receiver --base DIR [--receivers N] [--plain-node] [--vid HEX] "
                 "[--pid HEX] [--version HEX] [--guard N] [--latency-ms N] [--unplugged]\n"
                 "       virtual-receiver --base DIR --send COMMAND\n");
    return 2;
  }
  const std::string control = options.base + "/control";
  if (!options.send.empty()) return qv::vr::SendControl(control, options.send);

  // Every thread inherits the mask, so the signals reach only the control loop's signalfd.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  char* base = ::realpath(options.base.c_str(), nullptr);
  if (base == nullptr || !MakeFolder(std::string(base) + "/fuse") ||
      !MakeFolder(std::string(base) + "/dev")) {
    std::fprintf(stderr, "virtual-receiver: cannot prepare %s\n", options.base.c_str());
    std::free(base);
    return 1;
  }
  const std::string root = base;
  std::free(base);

  VirtualBus bus(Specs(options));
  auto fs = NodeFs::Mount(bus, root + "/fuse");
  if (!fs) {
    std::fprintf(stderr, "virtual-receiver: cannot mount %s/fuse (is /dev/fuse there?)\n",
                 root.c_str());
    return 1;
  }
  const DeviceFolder folder(root + "/dev", root + "/fuse");
  bus.SetPlugObserver(
      [&](std::size_t node, bool pluggedIn) { folder.Update(bus, node, pluggedIn); });
  for (std::size_t i = 0; i < bus.NodeCount(); ++i) {
    if (!options.unplugged) folder.Update(bus, i, true);
  }
  const bool served = qv::vr::ServeControl(bus, control);
  for (std::size_t i = 0; i < bus.NodeCount(); ++i) folder.Update(bus, i, false);
  fs.reset();
  if (!served) {
    std::fprintf(stderr, "virtual-receiver: cannot listen on %s\n", control.c_str());
    return 1;
  }
  return 0;
}
