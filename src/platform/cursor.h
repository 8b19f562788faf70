#pragma once
// The mouse pointer: the primary button's physical state, the cursor position and the
// application's cursor shape.

#include "platform/pixel_types.h"

namespace qv {

enum class CursorShape { Default, HandPoint };

class Cursor {
 public:
  virtual ~Cursor() = default;

  // Read from the system at the time of the call, not from queued events; with swapped mouse
  // buttons this is the right button.
  [[nodiscard]] virtual bool PrimaryButtonDown() const = 0;
  // Screen coordinates.
  [[nodiscard]] virtual PixelPoint Position() const = 0;

  [[nodiscard]] virtual CursorShape Shape() const = 0;
  virtual void SetShape(CursorShape shape) = 0;
};

}  // namespace qv
