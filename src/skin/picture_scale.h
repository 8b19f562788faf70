#pragma once
// Pictures for the screen's scale. Description files keep 96-DPI coordinates; a skin may put a
// picture drawn for 200 % beside each one as NAME@2x.EXT. The engine takes one picture per
// scale and resamples it once, when it is read, to the screen's pixels.

#include <filesystem>
#include <optional>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"

namespace qv {

// Which file serves a screen scale, and whether its pixels still have to be resampled.
struct PictureChoice {
  int fileScale = 1;      // 1: NAME.EXT, 2: NAME@2x.EXT
  bool resample = false;  // the file's pixels are not the screen's: resampled once, smoothly
  friend bool operator==(const PictureChoice&, const PictureChoice&) = default;
};

// The @2x picture from 150 % on, where the skin has it; the 1x picture otherwise.
[[nodiscard]] PictureChoice ChoosePicture(double screenScale, bool doubleExists);

// NAME@2x.EXT beside NAME.EXT.
[[nodiscard]] std::filesystem::path DoubleSizePath(const std::filesystem::path& path);

// The description's size in screen pixels: rounded to the nearest pixel, at least one.
[[nodiscard]] PixelSize ScaledSize(PixelSize descriptionSize, double screenScale);

// `from` resampled to `size` with a tent filter: bilinear when enlarging, and averaging the
// whole footprint of each pixel when reducing, so thin lines neither vanish nor alias.
[[nodiscard]] Bitmap ResampleSmooth(const Bitmap& from, PixelSize size);

// Pixels taken, not blended: for pictures whose key colour must stay exact (slider thumbs).
[[nodiscard]] Bitmap ResampleNearest(const Bitmap& from, PixelSize size);

// The screen pixels that cover a rectangle of description coordinates.
[[nodiscard]] PixelRect ScaledOut(const PixelRect& rect, double screenScale);

enum class Resampling { Smooth, Nearest };

// A picture in screen pixels and how many of them make one description pixel.
struct ScaledPicture {
  Bitmap pixels;
  double scale = 1.0;
};

// The picture at `path` for a screen scale, as ChoosePicture picks it and resampled to the
// screen's pixels where needed. An @2x file that does not read, or whose size is not even,
// does not count. None where LoadSkinImage finds none.
[[nodiscard]] std::optional<ScaledPicture> LoadSkinImageAt(
    const std::filesystem::path& path, double screenScale,
    Resampling resampling = Resampling::Smooth);

// The window shape of the mask at `path` in screen pixels for the scale (its `scale`), from the
// file that the pictures of that scale come from, so the cut edge is as fine as they are. Pixels
// are taken, not blended, when the mask's scale is not the screen's.
[[nodiscard]] std::optional<WindowRegion> MaskRegionAt(const std::filesystem::path& path,
                                                       Colour keyColour, double screenScale);

}  // namespace qv
