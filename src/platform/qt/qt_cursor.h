#pragma once
// The mouse pointer on Qt. On X11 the button state is asked of the server, so it is right
// even when the button went up over another client's window.

#include "platform/cursor.h"

namespace qv {

class QtCursor final : public Cursor {
 public:
  [[nodiscard]] bool PrimaryButtonDown() const override;
  [[nodiscard]] PixelPoint Position() const override;
  [[nodiscard]] CursorShape Shape() const override { return shape_; }
  void SetShape(CursorShape shape) override;

 private:
  CursorShape shape_ = CursorShape::Default;
};

}  // namespace qv
