/*
 * For an ordinary user, the file is set to mode 000 around the check and then to 0644. As root,
 * the file stays root's with mode 0600, while the tree and everything else in it go to
 * kUnprivilegedId. The check then runs in a forked child under that id, and the child's exit
 * status is the verdict.
 */
#include "support/unreadable.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {
namespace {

constexpr uid_t kUnprivilegedId = 65534;  // "nobody"

}  // namespace

bool WithUnreadableFile(const std::filesystem::path& tree, const std::filesystem::path& file,
                        const std::function<bool()>& check) {
  if (::geteuid() != 0) {
    ::chmod(file.c_str(), 0);
    const bool verdict = check();
    ::chmod(file.c_str(), 0644);
    return verdict;
  }
  ::chmod(file.c_str(), 0600);
  // Any failed ownership change returns false without running the check.
  if (::lchown(tree.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (entry.path() == file) continue;
    if (::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return false;
  }
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The group is set first, because after setuid the process can no longer change it. Exit code
    // 2 marks a failed drop of privileges.
    if (::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qv::test
