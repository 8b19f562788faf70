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

// A window shape: the union of its rectangles, inside a bounding rectangle.
struct WindowRegion {
  std::vector<PixelRect> rects;
  PixelRect bounds;
  friend bool operator==(const WindowRegion&, const WindowRegion&) = default;
};

// A picture owned by someone else, seen through its rows.
struct PictureView {
  std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
};

}  // namespace qv
