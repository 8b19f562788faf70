#pragma once
// Hands a web address to the desktop, which opens it in the user's browser or mail program.

#include <string>

namespace qv {

class Shell {
 public:
  virtual ~Shell() = default;

  // Only http, https and mailto addresses are opened; anything else (files, programs, other
  // schemes) is refused. True when the desktop took the address.
  [[nodiscard]] virtual bool OpenAddress(const std::string& address) = 0;
};

}  // namespace qv
