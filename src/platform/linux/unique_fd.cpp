#include "platform/linux/unique_fd.h"

#include <unistd.h>

namespace qv::linux_hid {

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) {
    // close() is not retried on EINTR: the descriptor is released either way on Linux.
    (void)::close(fd_);
  }
  fd_ = fd;
}

}  // namespace qv::linux_hid
