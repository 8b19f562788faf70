// Serves the virtual bus as a FUSE file system: a root directory with one hidraw<N> file per bus
// node, whose open, read, write, poll and ioctl requests are handed to the VirtualBus given at
// mount time. That bus travels as FUSE private data, and Bus() fetches it back inside each
// callback. Mount builds the session, mounts it and runs the multithreaded loop on a thread of its
// own. The destructor stops the loop, unmounts and joins that thread before destroying the
// session.
#define FUSE_USE_VERSION 312
#include "node_fs.h"

#include <fcntl.h>
#include <fuse.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace qv::vr {

namespace {

VirtualBus& Bus() {
  return *static_cast<VirtualBus*>(fuse_get_context()->private_data);
}

// "/hidraw3" -> 3 when such a node exists.
std::optional<std::size_t> NodeOf(const char* path) {
  const std::string_view name(path);
  constexpr std::string_view kPrefix = "/hidraw";
  // Rejects other names and a bare "/hidraw". The digits are parsed by hand, so "/hidraw12" gives
  // 1 then 12, and leading zeros pass, "/hidraw03" naming node 3.
  if (!name.starts_with(kPrefix) || name.size() == kPrefix.size()) return std::nullopt;
  std::size_t index = 0;
  for (char c : name.substr(kPrefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<std::size_t>(c - '0');
    // Stops a long digit string before the index can overflow.
    if (index > 1000) return std::nullopt;
  }
  // A node is found here whether or not it is plugged in; opening an unplugged one then fails in
  // the bus with ENODEV.
  if (index >= Bus().NodeCount()) return std::nullopt;
  return index;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  st->st_uid = ::getuid();
  st->st_gid = ::getgid();
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0700;
    st->st_nlink = 2;
    return 0;
  }
  if (!NodeOf(path)) return -ENOENT;
  st->st_mode = S_IFREG | 0600;  // like a hidraw node: its owner only
  st->st_nlink = 1;
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
  fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
  for (std::size_t i = 0; i < Bus().NodeCount(); ++i) {
    fill(buffer, NodeFs::NodeName(i).c_str(), nullptr, 0, fuse_fill_dir_flags{});
  }
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  const auto node = NodeOf(path);
  if (!node) return -ENOENT;
  std::uint64_t handle = 0;
  const IoResult opened = Bus().Open(*node, handle);
  if (opened.error != 0) return opened.error;
  fi->fh = handle;
  fi->direct_io = 1;  // every read and write reaches us whole: one report each
  fi->nonseekable = 1;
  return 0;
}

int Release(const char*, fuse_file_info* fi) {
  Bus().Release(fi->fh);
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t, fuse_file_info* fi) {
  // O_NONBLOCK on the open file makes an empty queue answer EAGAIN. Otherwise the bus blocks,
  // polling fuse_interrupted so a cancelled caller gets EINTR.
  const bool nonBlocking = (fi->flags & O_NONBLOCK) != 0;
  const IoResult read = Bus().Read(fi->fh, reinterpret_cast<std::uint8_t*>(buffer), size,
                                   nonBlocking, [] { return fuse_interrupted() != 0; });
  return read.error != 0 ? read.error : static_cast<int>(read.size);
}

int Write(const char*, const char* data, size_t size, off_t, fuse_file_info* fi) {
  const IoResult written = Bus().Write(fi->fh, reinterpret_cast<const std::uint8_t*>(data), size);
  return written.error != 0 ? written.error : static_cast<int>(written.size);
}

int Poll(const char*, fuse_file_info* fi, fuse_pollhandle* waiter, unsigned* revents) {
  const PollResult polled = Bus().Poll(fi->fh, waiter);
  *revents = polled.revents;
  return polled.error;
}

int Ioctl(const char*, unsigned int cmd, void*, fuse_file_info* fi, unsigned int flags,
          void* data) {
  // Requests from 32-bit callers on a 64-bit kernel are refused rather than having their
  // structures translated.
  if ((flags & FUSE_IOCTL_COMPAT) != 0) return -ENOSYS;
  const auto info = Bus().Info(fi->fh);
  // A file whose node was unplugged, or replugged, since it was opened gets ENODEV here too.
  if (!info) return -ENODEV;
  switch (cmd) {
    case HIDIOCGRDESCSIZE:
      *static_cast<int*>(data) = static_cast<int>(info->descriptor.size());
      return 0;
    case HIDIOCGRDESC: {
      // The caller's size field does not reach us (the request only carries data back), so
      // the whole descriptor is returned, as the size ioctl announced it.
      auto* out = static_cast<hidraw_report_descriptor*>(data);
      // Capped at the size of the fixed value array, so an oversized descriptor is cut rather than
      // overflowing it.
      const std::size_t n = std::min<std::size_t>(info->descriptor.size(), HID_MAX_DESCRIPTOR_SIZE);
      out->size = static_cast<std::uint32_t>(n);
      std::memcpy(out->value, info->descriptor.data(), n);
      return 0;
    }
    case HIDIOCGRAWINFO: {
      auto* out = static_cast<hidraw_devinfo*>(data);
      out->bustype = 3;  // BUS_USB
      out->vendor = static_cast<__s16>(info->vendorId);
      out->product = static_cast<__s16>(info->productId);
      return 0;
    }
    default:
      // ENOTTY is the errno for an ioctl the device does not know.
      return -ENOTTY;
  }
}

fuse_operations Operations() {
  fuse_operations ops{};
  ops.getattr = GetAttr;
  ops.readdir = ReadDir;
  ops.open = Open;
  ops.release = Release;
  ops.read = Read;
  ops.write = Write;
  ops.poll = Poll;
  ops.ioctl = Ioctl;
  return ops;
}

}  // namespace

std::string NodeFs::NodeName(std::size_t node) {
  return "hidraw" + std::to_string(node);
}

std::unique_ptr<NodeFs> NodeFs::Mount(VirtualBus& bus, const std::string& mountPoint) {
  // Built once on the first call and kept static, so every mount shares the same table.
  static const fuse_operations ops = Operations();
  char arg0[] = "virtual-receiver";
  char* argv[] = {arg0, nullptr};
  fuse_args args = FUSE_ARGS_INIT(1, argv);
  std::unique_ptr<NodeFs> fs(new NodeFs());
  // The bus pointer becomes the session's private data, which Bus() dereferences in every
  // callback, so the bus must outlive this NodeFs.
  fs->fuse_ = fuse_new(&args, &ops, sizeof ops, &bus);
  fuse_opt_free_args(&args);
  if (fs->fuse_ == nullptr) return nullptr;
  if (fuse_mount(fs->fuse_, mountPoint.c_str()) != 0) {
    fuse_destroy(fs->fuse_);
    fs->fuse_ = nullptr;
    return nullptr;
  }
  // The thread captures only the session pointer. The multithreaded loop lets a read blocked on
  // one file coexist with requests on other files.
  fs->loop_ = std::thread([f = fs->fuse_] {
    fuse_loop_config* config = fuse_loop_cfg_create();
    (void)fuse_loop_mt(f, config);
    fuse_loop_cfg_destroy(config);
  });
  return fs;
}

NodeFs::~NodeFs() {
  if (fuse_ == nullptr) return;
  fuse_exit(fuse_);
  // Unmounting ends the loop's pending read of the FUSE device.
  fuse_unmount(fuse_);
  if (loop_.joinable()) loop_.join();
  // The loop thread uses the session until it ends, so destroying must wait for the join above.
  fuse_destroy(fuse_);
}

}  // namespace qv::vr
