/*
 * Maps FolderMissing to ERROR_PATH_NOT_FOUND and any other failure to ERROR_ACCESS_DENIED, and
 * passes that code to win32::ErrorText.
 */
#include "support/system_reason.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace qv::test {

std::string SystemReason(SystemFailure failure) {
  return win32::ErrorText(failure == SystemFailure::FolderMissing ? ERROR_PATH_NOT_FOUND
                                                                  : ERROR_ACCESS_DENIED);
}

}  // namespace qv::test
