#pragma once
// The folder for the single-instance lock and socket: one that only this user can have made,
// so that no other user can take the instance away or listen in its place.

#include <optional>
#include <string>

namespace qv {

// $XDG_RUNTIME_DIR when it is a directory owned by us with no access for others, else
// /tmp/<base>-<uid>, created with mode 0700. None when neither is such a directory.
[[nodiscard]] std::optional<std::string> PrivateRuntimeFolder(const std::string& base);

}  // namespace qv
