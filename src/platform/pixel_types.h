#pragma once
// Plain geometry and picture types shared by the drawing and window ports. Pictures are
// 24 bits per pixel in blue, green, red order, rows top-down, each row padded to 4 bytes as
// device-independent bitmaps are.

#include <cstdint>
#include <vector>

namespace qv {

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Right and bottom are exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  [[nodiscard]] int Width() const { return right - left; }
  [[nodiscard]] int Height() const { return bottom - top; }
  [[nodiscard]] bool Empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A window shape: the union of its rectangles, inside a bounding rectangle. Rectangles are in
// screen pixels at `scale` of them to one window coordinate, so an edge can be finer than the
// coordinates.
struct WindowRegion {
  std::vector<PixelRect> rects;
  PixelRect bounds;
  double scale = 1.0;
  friend bool operator==(const WindowRegion&, const WindowRegion&) = default;
};

// A picture owned by someone else, seen through its rows. Its pixels may be finer than the
// coordinates that place things on it: `scale` screen pixels make one, so a platform shows it
// one to one on a screen of that scale and draws on it in the same coordinates as at 1.
struct PictureView {
  std::uint8_t* bits = nullptr;
  int width = 0;   // pixels
  int height = 0;  // pixels
  int stride = 0;  // bytes per row
  double scale = 1.0;
};

}  // namespace qv
