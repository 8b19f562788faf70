#include "skin/cut_picture.h"

#include <algorithm>

namespace qv {
namespace {

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

CutPicture::CutPicture(const Bitmap& whole, std::span<const PixelRect> keep) {
  std::vector<PixelRect> rects;
  for (const PixelRect& r : keep) {
    const PixelRect clipped = Intersect(r, whole.Bounds());
    if (!clipped.Empty()) rects.push_back(clipped);
  }
  // Largest first, so that a rectangle inside one already kept costs nothing.
  std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
    return static_cast<long long>(a.Width()) * a.Height() >
           static_cast<long long>(b.Width()) * b.Height();
  });
  for (const PixelRect& r : rects) {
    const bool covered = std::any_of(pieces_.begin(), pieces_.end(),
                                     [&r](const Piece& p) { return Inside(r, p.rect); });
    if (covered) continue;
    Piece piece{r, Bitmap::Unfilled(r.Width(), r.Height())};
    BlitRect(whole, {r.left, r.top}, piece.pixels, piece.pixels.Bounds());
    pieces_.push_back(std::move(piece));
  }
}

void CutPicture::CopyTo(Bitmap& to, const PixelRect& rect) const {
  for (const Piece& p : pieces_) {
    const PixelRect area = Intersect(rect, p.rect);
    if (area.Empty()) continue;
    BlitRect(p.pixels, {area.left - p.rect.left, area.top - p.rect.top}, to, area);
  }
}

void CutPicture::Blit(const Bitmap& from, PixelPoint fromOrigin, const PixelRect& dest) {
  // Overlapping pieces each get their share, so that they keep agreeing.
  for (Piece& p : pieces_) {
    const PixelRect area = Intersect(dest, p.rect);
    if (area.Empty()) continue;
    const PixelPoint origin{fromOrigin.x + (area.left - dest.left),
                            fromOrigin.y + (area.top - dest.top)};
    const PixelRect local{area.left - p.rect.left, area.top - p.rect.top, area.right - p.rect.left,
                          area.bottom - p.rect.top};
    BlitRect(from, origin, p.pixels, local);
  }
}

std::optional<Colour> CutPicture::Pixel(int x, int y) const {
  for (const Piece& p : pieces_) {
    if (x >= p.rect.left && y >= p.rect.top && x < p.rect.right && y < p.rect.bottom) {
      return p.pixels.Pixel(x - p.rect.left, y - p.rect.top);
    }
  }
  return std::nullopt;
}

std::size_t CutPicture::PixelBytes() const {
  std::size_t bytes = 0;
  for (const Piece& p : pieces_)
    bytes += static_cast<std::size_t>(p.pixels.Stride()) * p.rect.Height();
  return bytes;
}

}  // namespace qv
