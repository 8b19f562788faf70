#pragma once
// An image control on a top-level window: shows a picture at a place in the window's client
// area and reports the primary mouse events that happen on it.

#include <functional>

#include "platform/pixel_types.h"

namespace qv {

enum class ImageMouseEvent { Down, Move, Up };

class ImageView {
 public:
  virtual ~ImageView() = default;

  // The view shows `picture` until it is given another one. It takes the picture's size divided
  // by its scale, and shows the pixels one to one on a screen of that scale. The pixels stay
  // owned by the caller, who keeps them alive and unchanged except between a change and the
  // Changed() call that announces it.
  virtual void SetPicture(const PictureView& picture) = 0;
  // Pixels inside `area` of the picture changed: show them. Here and below in the picture's
  // coordinates, its pixels divided by its scale.
  virtual void Changed(const PixelRect& area) = 0;

  // Top-left corner in the owner window's client area.
  virtual void Move(PixelPoint topLeft) = 0;
  [[nodiscard]] virtual PixelPoint Position() const = 0;
  virtual void BringToFront() = 0;

  // x, y in picture coordinates; primaryDown is the primary button's state that the event
  // carries (down after a press, up after a release). Events may come in a batch, a press with
  // its release, so the button's live state can already be past the event. Pass an empty
  // function to stop the events.
  virtual void SetMouseHandler(
      std::function<void(ImageMouseEvent, int x, int y, bool primaryDown)> handler) = 0;

  // Whether this view is the control under the cursor: its window is the window there and,
  // among that window's enabled and windowed controls, this view is the one hit.
  [[nodiscard]] virtual bool UnderCursor() const = 0;
};

}  // namespace qv
