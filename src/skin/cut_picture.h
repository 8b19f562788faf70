#pragma once
// A skin state picture kept only where its controls read it. Controls cover a small part of a
// skin, and the rest of a state picture is never shown, so it is dropped when the skin is made.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"

namespace qv {

// A picture that can give any rectangle of itself without being held whole.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  [[nodiscard]] virtual PixelSize Size() const = 0;
  // `rect` lies inside the picture; none when it cannot be read.
  [[nodiscard]] virtual std::optional<Bitmap> Region(const PixelRect& rect) const = 0;
};

class CutPicture {
 public:
  CutPicture() = default;
  // Keeps the parts of `whole` inside the rectangles of `keep`, each clipped to the picture.
  CutPicture(const Bitmap& whole, std::span<const PixelRect> keep);
  // The same parts, each read from `source` only when it is first used: a state that no control
  // shows costs nothing but its source. A part that cannot be read stays absent.
  CutPicture(std::shared_ptr<const PictureSource> source, std::span<const PixelRect> keep);

  // Copies `rect` to the same place in `to` where the kept pieces cover it; the rest of `to`
  // is left as it is.
  void CopyTo(Bitmap& to, const PixelRect& rect) const;
  // BlitRect into the kept pieces: only what lies inside them is written. A piece not read yet
  // keeps `from` and gets it drawn when it is read.
  void Blit(std::shared_ptr<const Bitmap> from, PixelPoint fromOrigin, const PixelRect& dest);
  // The kept pixel at (x, y); none outside the pieces.
  [[nodiscard]] std::optional<Colour> Pixel(int x, int y) const;
  // Of the pieces read so far.
  [[nodiscard]] std::size_t PixelBytes() const;

 private:
  struct Overlay {
    std::shared_ptr<const Bitmap> from;
    PixelPoint fromOrigin;
    PixelRect dest;
  };
  struct Piece {
    PixelRect rect;  // in the whole picture's coordinates
    Bitmap pixels;
    bool read = true;
    std::vector<Overlay> overlays;  // drawn over it once it is read
  };
  static void Draw(Piece& piece, const Overlay& overlay);
  void Place(std::vector<PixelRect> rects, const Bitmap* whole);
  // Reads a piece from the source the first time it is used.
  Piece& Ready(Piece& piece) const;

  std::shared_ptr<const PictureSource> source_;
  mutable std::vector<Piece> pieces_;
};

}  // namespace qv
