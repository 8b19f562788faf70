/*
 * Stores 24-bit pictures as padded rows of blue, green and red bytes, and copies rectangles
 * between them. Every copy is clipped to both pictures, so callers may pass rectangles that reach
 * outside either one.
 */
#include "skin/bitmap.h"

#include <algorithm>
#include <cstring>

namespace qv {

Bitmap::Bitmap(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes of pixels and a stride of
  // 16.
  stride_ = StrideFor(width);
  bits_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
}

Bitmap Bitmap::Unfilled(int width, int height) {
  Bitmap b;
  if (width <= 0 || height <= 0) return b;
  b.width_ = width;
  b.height_ = height;
  b.stride_ = StrideFor(width);
  b.bits_.resize(static_cast<std::size_t>(b.stride_) * static_cast<std::size_t>(height));
  const std::size_t used = static_cast<std::size_t>(width) * 3;
  const std::size_t padding = static_cast<std::size_t>(b.stride_) - used;
  if (padding != 0) {
    // Only the bytes after the pixels of each row are zeroed, one byte per row for width 5; the
    // pixel bytes stay as the allocator left them.
    for (int y = 0; y < height; ++y) std::memset(b.Row(y) + used, 0, padding);
  }
  return b;
}

Bitmap::Bitmap(const Bitmap& other) {
  *this = other;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) return *this;
  // Emptied first, so that growing moves no old bytes; a buffer as large is reused.
  width_ = height_ = stride_ = 0;
  bits_.clear();
  bits_.resize(other.bits_.size());
  if (!bits_.empty()) std::memcpy(bits_.data(), other.bits_.data(), bits_.size());
  width_ = other.width_;
  height_ = other.height_;
  stride_ = other.stride_;
  return *this;
}

Colour Bitmap::Pixel(int x, int y) const {
  // Each pixel takes three bytes from the start of its row, blue first, so red comes from the
  // third byte.
  const std::uint8_t* p = Row(y) + x * 3;
  return static_cast<Colour>(p[2]) | static_cast<Colour>(p[1]) << 8 |
         static_cast<Colour>(p[0]) << 16;
}

void Bitmap::SetPixel(int x, int y, Colour c) {
  std::uint8_t* p = Row(y) + x * 3;
  // SetPixel(x, y, 0x00112233) writes blue 0x11, green 0x22 and red 0x33, the inverse of what
  // Pixel reads.
  p[0] = static_cast<std::uint8_t>(c >> 16);
  p[1] = static_cast<std::uint8_t>(c >> 8);
  p[2] = static_cast<std::uint8_t>(c);
}

PictureView Bitmap::View() {
  return PictureView{bits_.empty() ? nullptr : bits_.data(), width_, height_, stride_};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  // Every empty intersection becomes the same default rectangle, whatever the operands were.
  if (r.Empty()) return {};
  return r;
}

PixelRect Unite(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

void CopyRect(const Bitmap& from, Bitmap& to, PixelRect rect) {
  rect = Intersect(Intersect(rect, from.Bounds()), to.Bounds());
  if (rect.Empty()) return;
  const std::size_t bytes = static_cast<std::size_t>(rect.Width()) * 3;
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::memcpy(to.Row(y) + rect.left * 3, from.Row(y) + rect.left * 3, bytes);
  }
}

}  // namespace qv

namespace qv {

void BlitRect(const Bitmap& from, PixelPoint fromOrigin, Bitmap& to, PixelRect dest) {
  // dx and dy shift destination coordinates into source ones: with fromOrigin (10, 0) and
  // dest.left 2, destination column x reads source column x + 8. The source's extent, moved into
  // destination coordinates, is then cut from dest, so neither picture is touched outside itself.
  const int dx = fromOrigin.x - dest.left;
  const int dy = fromOrigin.y - dest.top;
  const PixelRect source{from.Bounds().left - dx, from.Bounds().top - dy, from.Width() - dx,
                         from.Height() - dy};
  dest = Intersect(Intersect(dest, to.Bounds()), source);
  if (dest.Empty()) return;
  const std::size_t bytes = static_cast<std::size_t>(dest.Width()) * 3;
  for (int y = dest.top; y < dest.bottom; ++y) {
    std::memcpy(to.Row(y) + dest.left * 3, from.Row(y + dy) + (dest.left + dx) * 3, bytes);
  }
}

}  // namespace qv
