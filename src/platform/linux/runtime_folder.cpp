#include "platform/linux/runtime_folder.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

bool PrivateDirectory(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::optional<std::string> PrivateRuntimeFolder(const std::string& base) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && PrivateDirectory(runtime)) return runtime;
  const std::string own = "/tmp/" + base + "-" + std::to_string(geteuid());
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Someone else may have made it first: use it only if it is ours and closed to others.
  if (!PrivateDirectory(own)) return std::nullopt;
  return own;
}

}  // namespace qv
