/*
 * Keeps a picture as rectangular pieces, copied at once from a whole bitmap or read lazily from a
 * PictureSource on first use. Place builds the pieces and Ready reads a lazy one; CopyTo and Pixel
 * go through Ready. Blit draws into read pieces and queues overlays on unread ones, which Ready
 * replays in order after the read, so early and late pieces end up alike.
 */
#include "skin/cut_picture.h"

#include <algorithm>
#include <utility>

namespace qv {
namespace {

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

namespace {

// Rectangles reaching outside the picture are trimmed to it, and those with nothing left are
// dropped before any piece is made.
std::vector<PixelRect> Clipped(std::span<const PixelRect> keep, const PixelRect& bounds) {
  std::vector<PixelRect> rects;
  for (const PixelRect& r : keep) {
    const PixelRect clipped = Intersect(r, bounds);
    if (!clipped.Empty()) rects.push_back(clipped);
  }
  return rects;
}

}  // namespace

CutPicture::CutPicture(const Bitmap& whole, std::span<const PixelRect> keep) {
  Place(Clipped(keep, whole.Bounds()), &whole);
}

CutPicture::CutPicture(std::shared_ptr<const PictureSource> source, std::span<const PixelRect> keep)
    : source_(std::move(source)) {
  if (!source_) return;
  const PixelSize size = source_->Size();
  Place(Clipped(keep, {0, 0, size.width, size.height}), nullptr);
}

void CutPicture::Place(std::vector<PixelRect> rects, const Bitmap* whole) {
  // Largest first, so that a rectangle inside one already kept costs nothing.
  std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
    return static_cast<long long>(a.Width()) * a.Height() >
           static_cast<long long>(b.Width()) * b.Height();
  });
  for (const PixelRect& r : rects) {
    const bool covered = std::any_of(pieces_.begin(), pieces_.end(),
                                     [&r](const Piece& p) { return Inside(r, p.rect); });
    if (covered) continue;
    if (whole == nullptr) {
      // A lazy piece starts unread with no pixels, and Ready fills it on first use.
      pieces_.push_back({r, Bitmap(), false, {}});
      continue;
    }
    Piece piece{r, Bitmap::Unfilled(r.Width(), r.Height()), true, {}};
    // The piece's own bounds start at (0, 0), so source origin (r.left, r.top) copies exactly r
    // out of the whole picture.
    BlitRect(*whole, {r.left, r.top}, piece.pixels, piece.pixels.Bounds());
    pieces_.push_back(std::move(piece));
  }
}

CutPicture::Piece& CutPicture::Ready(Piece& piece) const {
  if (!piece.read) {
    // Marked read before the read, so a failed or wrong-sized read is not tried again and the
    // piece stays empty.
    piece.read = true;
    auto pixels = source_->Region(piece.rect);
    if (pixels && pixels->Width() == piece.rect.Width() &&
        pixels->Height() == piece.rect.Height()) {
      piece.pixels = std::move(*pixels);
    }
    // Queued overlays are drawn in the order Blit received them, then dropped; on an empty piece
    // Draw does nothing.
    for (const Overlay& overlay : piece.overlays) Draw(piece, overlay);
    piece.overlays.clear();
  }
  return piece;
}

void CutPicture::Draw(Piece& p, const Overlay& overlay) {
  const PixelRect area = Intersect(overlay.dest, p.rect);
  if (area.Empty() || p.pixels.Empty()) return;
  // Both points move by how far the piece cuts into the overlay's dest: dest.left 100,
  // fromOrigin.x 0 and piece left 120 give origin.x 20 and local left 0.
  const PixelPoint origin{overlay.fromOrigin.x + (area.left - overlay.dest.left),
                          overlay.fromOrigin.y + (area.top - overlay.dest.top)};
  const PixelRect local{area.left - p.rect.left, area.top - p.rect.top, area.right - p.rect.left,
                        area.bottom - p.rect.top};
  BlitRect(*overlay.from, origin, p.pixels, local);
}

void CutPicture::CopyTo(Bitmap& to, const PixelRect& rect) const {
  // Every piece overlapping the rectangle copies its share, and later pieces write over earlier
  // ones where they overlap.
  for (Piece& piece : pieces_) {
    const PixelRect area = Intersect(rect, piece.rect);
    if (area.Empty()) continue;
    const Piece& p = Ready(piece);
    if (p.pixels.Empty()) continue;  // unreadable: the picture keeps what it showed
    BlitRect(p.pixels, {area.left - p.rect.left, area.top - p.rect.top}, to, area);
  }
}

void CutPicture::Blit(std::shared_ptr<const Bitmap> from, PixelPoint fromOrigin,
                      const PixelRect& dest) {
  if (!from) return;
  const Overlay overlay{std::move(from), fromOrigin, dest};
  // Overlapping pieces each get their share, so that they keep agreeing.
  for (Piece& piece : pieces_) {
    if (Intersect(dest, piece.rect).Empty()) continue;
    if (piece.read) {
      Draw(piece, overlay);
    } else {
      // The overlay's shared pointer keeps the `from` bitmap alive until the piece is read.
      piece.overlays.push_back(overlay);
    }
  }
}

std::optional<Colour> CutPicture::Pixel(int x, int y) const {
  for (Piece& piece : pieces_) {
    const PixelRect& r = piece.rect;
    // The first piece holding the point answers, which after Place's sort is the largest one.
    if (x >= r.left && y >= r.top && x < r.right && y < r.bottom) {
      const Piece& p = Ready(piece);
      if (p.pixels.Empty()) return std::nullopt;
      return p.pixels.Pixel(x - r.left, y - r.top);
    }
  }
  return std::nullopt;
}

std::size_t CutPicture::PixelBytes() const {
  std::size_t bytes = 0;
  for (const Piece& p : pieces_) {
    // Unread or unreadable pieces have no pixels and add nothing, while a read piece counts its
    // padded rows.
    if (!p.pixels.Empty()) bytes += static_cast<std::size_t>(p.pixels.Stride()) * p.rect.Height();
  }
  return bytes;
}

}  // namespace qv
