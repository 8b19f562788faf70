#pragma once
// The operating system's own words for the failures that the tests provoke, as the file
// adapters pass them on to the user.

#include <string>

namespace qv::test {

enum class SystemFailure {
  FolderMissing,    // writing into a folder that does not exist
  TargetIsAFolder,  // replacing a name that is a folder
};

[[nodiscard]] std::string SystemReason(SystemFailure failure);

}  // namespace qv::test
