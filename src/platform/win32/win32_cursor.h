#pragma once
// The Cursor port on the system's pointer: the button's state and place read at the time of
// the call, the shape shown over the application's image controls.

#include "platform/cursor.h"

namespace qv::win32 {

class Win32Cursor final : public Cursor {
 public:
  [[nodiscard]] bool PrimaryButtonDown() const override;
  [[nodiscard]] PixelPoint Position() const override;
  [[nodiscard]] CursorShape Shape() const override { return shape_; }
  void SetShape(CursorShape shape) override;

 private:
  CursorShape shape_ = CursorShape::Default;
};

}  // namespace qv::win32
