#pragma once
// A frameless top-level window that carries skins: position, size, shape and whether it is
// the foreground window.

#include <memory>

#include "platform/image_view.h"
#include "platform/pixel_types.h"

namespace qv {

class TopLevelWindow {
 public:
  virtual ~TopLevelWindow() = default;

  // Screen coordinates.
  [[nodiscard]] virtual PixelRect Bounds() const = 0;
  virtual void SetBounds(const PixelRect& bounds) = 0;
  // Size of the screen the window is on.
  [[nodiscard]] virtual PixelSize ScreenSize() const = 0;

  // The window's shape in client coordinates; nullptr makes it rectangular again. Redraws at
  // once.
  virtual void SetShape(const WindowRegion* region) = 0;

  [[nodiscard]] virtual bool IsForeground() const = 0;

  // Screen pixels per 96-DPI pixel on the screen the window is on: what its pictures are
  // composed for.
  [[nodiscard]] virtual double Scale() const { return 1.0; }

  // Hands a drag that the primary button has just started to the window manager, which moves
  // the window with its own snapping; compositors ignore a client's own moves. False when no
  // window manager takes it: the caller then moves the window itself.
  [[nodiscard]] virtual bool StartSystemMove() { return false; }

  // A new image control on this window's client area, in front of the existing ones.
  [[nodiscard]] virtual std::unique_ptr<ImageView> CreateImageView() = 0;
};

}  // namespace qv
