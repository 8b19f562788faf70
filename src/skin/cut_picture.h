#pragma once
// A skin state picture kept only where its controls read it. Controls cover a small part of a
// skin, and the rest of a state picture is never shown, so it is dropped when the skin is made.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"

namespace qv {

class CutPicture {
 public:
  CutPicture() = default;
  // Keeps the parts of `whole` inside the rectangles of `keep`, each clipped to the picture.
  CutPicture(const Bitmap& whole, std::span<const PixelRect> keep);

  // Copies `rect` to the same place in `to` where the kept pieces cover it; the rest of `to`
  // is left as it is.
  void CopyTo(Bitmap& to, const PixelRect& rect) const;
  // BlitRect into the kept pieces: only what lies inside them is written.
  void Blit(const Bitmap& from, PixelPoint fromOrigin, const PixelRect& dest);
  // The kept pixel at (x, y); none outside the pieces.
  [[nodiscard]] std::optional<Colour> Pixel(int x, int y) const;
  [[nodiscard]] std::size_t PixelBytes() const;

 private:
  struct Piece {
    PixelRect rect;  // in the whole picture's coordinates
    Bitmap pixels;
  };
  std::vector<Piece> pieces_;
};

}  // namespace qv
