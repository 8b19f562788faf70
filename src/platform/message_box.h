#pragma once
// The platform's plain message box, for the message that comes before any skin exists.

#include <string>

namespace qv {

class MessageBox {
 public:
  virtual ~MessageBox() = default;

  // Shows the text with an OK button and waits until it is closed.
  virtual void Show(const std::string& text) = 0;
};

}  // namespace qv
