#pragma once
// The platform's plain message box, for the message that comes before any skin exists. Not
// called MessageBox: that name is a macro of the Windows headers.

#include <string>

namespace qv {

class PlainMessageBox {
 public:
  virtual ~PlainMessageBox() = default;

  // Shows the text with an OK button and waits until it is closed.
  virtual void Show(const std::string& text) = 0;
};

}  // namespace qv
