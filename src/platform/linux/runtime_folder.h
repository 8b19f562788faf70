#pragma once
// The folder for the single-instance lock and socket: one that only this user can have made,
// so that no other user can take the instance away (and with it the guard against a second
// copy, and the way a later start ends this one).

#include <optional>
#include <string>

#include <sys/types.h>

namespace qv {

struct RuntimeFolderInputs {
  std::string xdgRuntimeDir;  // empty when unset
  std::string tempDir = "/tmp";
  std::string home;  // empty when unset
  uid_t uid = 0;
};

[[nodiscard]] RuntimeFolderInputs RuntimeFolderInputsFromEnvironment();

// True for a directory (not a link to one) owned by `uid` that no one else may enter.
[[nodiscard]] bool PrivateDirectory(const std::string& path, uid_t uid);

// $XDG_RUNTIME_DIR when it is private; else <temp>/<base>-<uid>, made 0700 if missing, when it
// is private (someone else may have made it first); else <home>/.cache/<base>-runtime, made
// 0700 if missing. None when none of them is private.
[[nodiscard]] std::optional<std::string> PrivateRuntimeFolder(const std::string& base,
                                                              const RuntimeFolderInputs& in);
[[nodiscard]] std::optional<std::string> PrivateRuntimeFolder(const std::string& base);

}  // namespace qv
