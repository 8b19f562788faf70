// The composed picture's scale: it holds screen pixels, while controls, hit-testing and layout
// stay in the description's coordinates.

#include <cmath>

#include "skin/picture_scale.h"
#include "skin/shape_cache.h"
#include "skin/skin.h"
#include "skin/skin_image.h"

namespace qv {

PixelRect TSkin::Pixels(const PixelRect& description) const {
  return ScaledOut(description, scale_);
}

PixelRect TSkin::DescriptionRect(int width, int height) const {
  if (scale_ == 1.0) return {0, 0, width, height};
  return {0, 0, static_cast<int>(std::lround(width / scale_)),
          static_cast<int>(std::lround(height / scale_))};
}

PixelRect TSkin::DescriptionBounds() const {
  return DescriptionRect(composed_.Width(), composed_.Height());
}

PixelSize TSkin::PictureSize() const {
  const PixelRect bounds = DescriptionBounds();
  return {bounds.Width(), bounds.Height()};
}

PictureView TSkin::ComposedView() {
  PictureView view = composed_.View();
  view.scale = scale_;
  return view;
}

std::optional<Bitmap> TSkin::LoadPictureForScale(const std::filesystem::path& path) const {
  if (scale_ == 1.0) return LoadSkinImage(path);
  auto picture = LoadSkinImageAt(path, scale_);
  if (!picture) return std::nullopt;
  return std::move(picture->pixels);
}

std::optional<WindowRegion> TSkin::WindowShape(Colour maskKey) const {
  // The cache holds shapes read at 1x; another scale's comes from its own mask each time.
  if (scale_ != 1.0) return MaskRegionAt(maskPath_, maskKey, scale_);
  if (platform_.shapeCache.empty()) return MaskRegion(maskPath_, maskKey);
  return CachedMaskRegion(maskPath_, maskKey, platform_.shapeCache);
}

}  // namespace qv
