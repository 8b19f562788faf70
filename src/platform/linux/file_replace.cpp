/*
 * Replaces a file's content by writing a new temporary file beside it and renaming that file over
 * the target. ReplaceFileContent works in this order: it resolves a symbolic link when asked,
 * clears temporaries left by writers that have exited, creates the temporary exclusively, and
 * copies the old file's mode and owner onto it. It then writes and syncs the content, renames, and
 * finally syncs the folder. Temporary names carry this process's id, which WriterOfTemporary reads
 * back, so RemoveStaleTemporaries can tell a dead writer's leftovers from those of a running one.
 */
#include "platform/file_replace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/temporary_names.h"

namespace qv {
namespace {

// Loops because write may take fewer bytes than offered. EINTR is retried. Any other error returns
// false and leaves errno for the caller.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  // The atomic counter together with the pid keeps names distinct between threads of one process
  // and between processes.
  static std::atomic<unsigned> counter{0};
  return TemporaryName(path, static_cast<long>(::getpid()), counter++);
}

bool ProcessGone(long pid) {
  // Signal 0 only tests whether the process exists. EPERM, meaning the process exists under
  // another user, does not count as gone. A pid of 0 or less is never gone, because kill would
  // then address a process group.
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The rename itself is durable only once the folder's entry is on disk.
void SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which means the current directory.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

FileWriteResult Failed(const std::filesystem::path& path, int error) {
  return FileWriteResult(FileFailure{path, std::generic_category().message(error)});
}

std::filesystem::path FileBehindLinks(const std::filesystem::path& path) {
  std::error_code ec;
  // is_symlink is false on error too, so the path is used as given. A link whose target cannot be
  // resolved is replaced itself.
  if (!std::filesystem::is_symlink(path, ec)) return path;
  const auto target = std::filesystem::canonical(path, ec);
  return ec ? path : target;
}

// The new file keeps the permissions and, where we may give it, the owner of the regular file
// it replaces: a save by root must not take a user's file away from them.
void KeepModeAndOwner(int fd, const std::filesystem::path& path) {
  struct stat old {};
  // When there is no old regular file, the new file keeps open's 0666 minus the umask.
  if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  (void)::fchmod(fd, old.st_mode & 07777);
  // Ownership is changed only when it differs. A failed fchown, as for a non-root writer, leaves
  // the new file with the writer.
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    (void)::fchown(fd, old.st_uid, old.st_gid);
  }
}

}  // namespace

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
  // An unreadable folder counts as 0 removed.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const auto writer = WriterOfTemporary(entry->d_name);
    if (!writer || !ProcessGone(*writer)) continue;
    struct stat info {};
    // Entries are not followed through links, so only a real regular file with a temporary's name
    // is unlinked.
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

FileWriteResult ReplaceFileContent(const std::filesystem::path& requested, std::string_view bytes,
                                   LinkRule rule) {
  const std::filesystem::path path =
      rule == LinkRule::FollowLink ? FileBehindLinks(requested) : requested;
  (void)RemoveStaleTemporaries(path.parent_path());
  const std::filesystem::path tmp = TemporaryBeside(path);
  // O_EXCL and O_NOFOLLOW make the open fail rather than reuse an existing file or link under the
  // temporary's name.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Failed(requested, errno);
  KeepModeAndOwner(fd, path);
  // The first error is the one to tell; the clean-up may overwrite errno.
  int error = 0;
  // The content is synced before the rename, so the name never points at content that is not yet
  // on disk.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  // Skipped after any earlier error, so a failed write never replaces the target.
  if (error == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tmp.c_str());
    return Failed(requested, error);
  }
  SyncFolder(path.parent_path());
  return {};
}

}  // namespace qv
