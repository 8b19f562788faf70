/*
 * Maps FolderMissing to ENOENT and any other failure to EISDIR, and returns the generic category's
 * message for that code.
 */
#include "support/system_reason.h"

#include <cerrno>
#include <system_error>

namespace qv::test {

std::string SystemReason(SystemFailure failure) {
  const int error = failure == SystemFailure::FolderMissing ? ENOENT : EISDIR;
  return std::generic_category().message(error);
}

}  // namespace qv::test
