#pragma once
// The engine's own pictures: 24 bits per pixel, blue, green, red, rows top-down and padded to
// 4 bytes like a device-independent bitmap, so a window framework can show one without copying.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/pixel_types.h"

namespace qv {

// 0x00BBGGRR: red in the low byte.
using Colour = std::uint32_t;

// Leaves the bytes of a resized vector as the heap gives them: a decoder writes every pixel
// anyway, and zeroing megabytes first doubles the cost of reading a skin.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class Bitmap {
 public:
  Bitmap() = default;
  // Black picture; non-positive sizes give an empty one.
  Bitmap(int width, int height);
  // For a writer that fills every pixel itself: only the row padding is zeroed, so that
  // whole pictures still compare equal byte for byte.
  [[nodiscard]] static Bitmap Unfilled(int width, int height);
  // One block copy: the vector's own copy would construct the pixels byte by byte through the
  // allocator above.
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;
  ~Bitmap() = default;

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] int Stride() const { return stride_; }
  [[nodiscard]] bool Empty() const { return width_ <= 0 || height_ <= 0; }
  [[nodiscard]] PixelRect Bounds() const { return {0, 0, width_, height_}; }

  [[nodiscard]] std::uint8_t* Row(int y) {
    return bits_.data() + static_cast<std::size_t>(y) * stride_;
  }
  [[nodiscard]] const std::uint8_t* Row(int y) const {
    return bits_.data() + static_cast<std::size_t>(y) * stride_;
  }
  // Callers keep (x, y) inside the picture.
  [[nodiscard]] Colour Pixel(int x, int y) const;
  void SetPixel(int x, int y, Colour c);
  [[nodiscard]] bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }

  [[nodiscard]] PictureView View();

  // Bytes per row for a width, as device-independent bitmaps pad them.
  [[nodiscard]] static int StrideFor(int width) { return (width * 3 + 3) & ~3; }

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> bits_;
};

// Copies `rect` of `from` to the same place in `to`, clipped to both pictures.
void CopyRect(const Bitmap& from, Bitmap& to, PixelRect rect);

// Copies the `dest` rectangle of `to` from `from` starting at `fromOrigin`, clipped to both.
void BlitRect(const Bitmap& from, PixelPoint fromOrigin, Bitmap& to, PixelRect dest);

[[nodiscard]] PixelRect Intersect(const PixelRect& a, const PixelRect& b);
// Bounding rectangle; an empty operand does not count.
[[nodiscard]] PixelRect Unite(const PixelRect& a, const PixelRect& b);

}  // namespace qv
