#pragma once
// Web addresses handed to the desktop through QDesktopServices.

#include <string>

#include "platform/shell.h"

namespace qv {

// Whether the address is a well-formed http, https or mailto address.
[[nodiscard]] bool IsOpenableAddress(const std::string& address);

class QtShell final : public Shell {
 public:
  [[nodiscard]] bool OpenAddress(const std::string& address) override;
};

}  // namespace qv
