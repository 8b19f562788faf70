/*
 * Finds a folder that only the current effective user controls. It tries XDG_RUNTIME_DIR, then a
 * per-uid folder in the temp directory, then one under ~/.cache. Each candidate passes only if
 * PrivateDirectory's lstat shows a real directory, owned by that uid, with no group or other
 * permission bits.
 */
#include "platform/linux/runtime_folder.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

// Made when missing; whoever made it, it counts only if it is private to us.
std::optional<std::string> OwnFolder(const std::string& path, uid_t uid) {
  // EEXIST is tolerated because an existing folder is still checked. The mode given to mkdir can
  // only lose bits to the umask, never gain them.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!PrivateDirectory(path, uid)) return std::nullopt;
  return path;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

RuntimeFolderInputs RuntimeFolderInputsFromEnvironment() {
  RuntimeFolderInputs in;
  in.xdgRuntimeDir = Variable("XDG_RUNTIME_DIR");
  in.home = Variable("HOME");
  // The effective uid is used because it owns whatever mkdir creates.
  in.uid = ::geteuid();
  return in;
}

bool PrivateDirectory(const std::string& path, uid_t uid) {
  struct stat info {};
  // lstat does not follow links, so a symlink to a private folder is refused.
  if (::lstat(path.c_str(), &info) != 0) return false;
  // Any bit in 077 fails: mode 0755 is refused, 0700 passes.
  return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

std::optional<std::string> PrivateRuntimeFolder(const std::string& base,
                                                const RuntimeFolderInputs& in) {
  // A relative XDG_RUNTIME_DIR is refused. This folder is only checked, never created.
  if (!in.xdgRuntimeDir.empty() && in.xdgRuntimeDir.front() == '/' &&
      PrivateDirectory(in.xdgRuntimeDir, in.uid)) {
    return in.xdgRuntimeDir;
  }
  // With base "qv" and uid 1000 this is "/tmp/qv-1000". If another user made it first, it fails
  // the check and the next candidate is tried.
  if (auto temp = OwnFolder(in.tempDir + "/" + base + "-" + std::to_string(in.uid), in.uid)) {
    return temp;
  }
  if (in.home.empty() || in.home.front() != '/') return std::nullopt;
  const std::string cache = in.home + "/.cache";
  // ~/.cache is created if missing but not checked itself; only the folder inside it must be
  // private.
  if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  return OwnFolder(cache + "/" + base + "-runtime", in.uid);
}

std::optional<std::string> PrivateRuntimeFolder(const std::string& base) {
  return PrivateRuntimeFolder(base, RuntimeFolderInputsFromEnvironment());
}

}  // namespace qv
