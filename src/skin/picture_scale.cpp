/*
 * Loads skin pictures and mask regions sized for a screen scale. From a scale of kDoubleFrom up,
 * the "@2x" file is tried first; it is dropped for the plain file when it is missing or has an odd
 * side. The file's size divided by its scale is the description size, and ScaledSize turns that
 * into the screen size. Pixels or runs are resampled only when that size differs from what was
 * loaded: pictures with tent filters or the nearest pixel, masks by mapping their runs.
 */
#include "skin/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "skin/skin_image.h"

namespace qv {
namespace {

// From this scale up, a double-size file is used when there is one. At 1.25 the plain file is
// scaled up; at 1.5 a 200-pixel double is scaled down to 150.
constexpr double kDoubleFrom = 1.5;

// The source pixels that make one destination pixel along one axis, with their weights.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

// A tent as wide as one destination pixel's footprint in the source (at least one source pixel).
std::vector<Tap> Taps(int from, int to) {
  // Example, 200 to 150: the ratio and radius are 1.333. For pixel 0 the centre is 0.667, and
  // sources 0..2 weigh 0.875, 0.375 and 0, which normalise to 0.7, 0.3 and 0.
  const double ratio = static_cast<double>(from) / to;
  const double radius = std::max(1.0, ratio);
  std::vector<Tap> taps(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * ratio;
    const int first = std::max(0, static_cast<int>(std::floor(centre - radius)));
    const int last = std::min(from - 1, static_cast<int>(std::ceil(centre + radius)));
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = first;
    double sum = 0;
    for (int j = first; j <= last; ++j) {
      // The source pixel under the centre is always in range and lies within half a pixel of it,
      // so it weighs at least 0.5 and the sum is never zero.
      const double w = std::max(0.0, 1.0 - std::abs(j + 0.5 - centre) / radius);
      tap.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    // Normalising keeps a flat colour flat, even at the picture's edges where the tent is cut off.
    for (float& w : tap.weights) w = static_cast<float>(w / sum);
  }
  return taps;
}

std::uint8_t Channel(float v) {
  // Rounds to the nearest level; the clamp keeps the narrowing cast within a byte.
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Rows of runs, by row, as MaskRegion gives them.
std::vector<std::vector<PixelRect>> RunsByRow(const WindowRegion& region) {
  // Each run is listed under every row it covers, clipped to the rows of the bounds.
  std::vector<std::vector<PixelRect>> rows(static_cast<std::size_t>(region.bounds.Height()));
  for (const PixelRect& r : region.rects) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, region.bounds.Height()); ++y) {
      rows[static_cast<std::size_t>(y)].push_back(r);
    }
  }
  return rows;
}

WindowRegion ResampleRegion(const WindowRegion& from, PixelSize size) {
  const int fromW = from.bounds.Width();
  const int fromH = from.bounds.Height();
  const auto rows = RunsByRow(from);
  WindowRegion to;
  to.bounds = {0, 0, size.width, size.height};
  const auto column = [&](int x) {
    return static_cast<int>(std::lround(static_cast<double>(x) * size.width / fromW));
  };
  for (int y = 0; y < size.height; ++y) {
    // The source row is the one under the destination row's centre. From 200 rows to 150, row 0
    // reads row 0 and row 149 reads row 199.
    const int source = std::min(fromH - 1, static_cast<int>((y + 0.5) * fromH / size.height));
    for (const PixelRect& run : rows[static_cast<std::size_t>(source)]) {
      const int left = column(run.left);
      const int right = column(run.right);
      // Edges are scaled and rounded, so a run from 10 to 11 at 1.5 becomes 15 to 17, and a run
      // that rounds to nothing is dropped.
      if (right > left) to.rects.push_back({left, y, right, y + 1});
    }
  }
  return to;
}

// Halving a double-size file must give whole pixels; an odd side sends the loaders back to the
// plain file.
bool EvenSize(int width, int height) {
  return width % 2 == 0 && height % 2 == 0;
}

}  // namespace

PictureChoice ChoosePicture(double screenScale, bool doubleExists) {
  const int fileScale = doubleExists && screenScale >= kDoubleFrom ? 2 : 1;
  // With scale 2 and a double, the file is used as loaded; without a double, the plain file is
  // resampled.
  return {.fileScale = fileScale, .resample = screenScale != fileScale};
}

std::filesystem::path DoubleSizePath(const std::filesystem::path& path) {
  // Joined as paths, never through narrow strings: on Windows those take the ANSI code page.
  std::filesystem::path name = path.stem();
  name += "@2x";
  name += path.extension();
  std::filesystem::path doubled = path;
  doubled.replace_filename(name);
  return doubled;
}

PixelSize ScaledSize(PixelSize descriptionSize, double screenScale) {
  const auto scaled = [screenScale](int v) {
    // Rounds to the nearest pixel and never goes below one: 101 at 1.5 gives 152.
    return std::max(1, static_cast<int>(std::lround(v * screenScale)));
  };
  return {.width = scaled(descriptionSize.width), .height = scaled(descriptionSize.height)};
}

Bitmap ResampleSmooth(const Bitmap& from, PixelSize size) {
  if (from.Empty() || size.width <= 0 || size.height <= 0) return {};
  // Across first, into floats, then down: each pass touches only the taps it needs.
  const std::vector<Tap> across = Taps(from.Width(), size.width);
  const std::vector<Tap> down = Taps(from.Height(), size.height);
  const auto wide = static_cast<std::size_t>(size.width) * 3;
  // One float per byte for each source row at the destination width.
  std::vector<float> rows(wide * static_cast<std::size_t>(from.Height()));
  for (int y = 0; y < from.Height(); ++y) {
    const std::uint8_t* in = from.Row(y);
    float* out = rows.data() + wide * static_cast<std::size_t>(y);
    for (int x = 0; x < size.width; ++x) {
      const Tap& tap = across[static_cast<std::size_t>(x)];
      float b = 0, g = 0, r = 0;
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const std::uint8_t* p = in + (static_cast<std::size_t>(tap.first) + k) * 3;
        b += tap.weights[k] * p[0];
        g += tap.weights[k] * p[1];
        r += tap.weights[k] * p[2];
      }
      out[x * 3] = b;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = r;
    }
  }
  Bitmap to = Bitmap::Unfilled(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    const Tap& tap = down[static_cast<std::size_t>(y)];
    std::uint8_t* out = to.Row(y);
    // Every byte of a row is summed on its own, so one loop covers all three channels.
    for (std::size_t i = 0; i < wide; ++i) {
      float v = 0;
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        v += tap.weights[k] * rows[wide * (static_cast<std::size_t>(tap.first) + k) + i];
      }
      out[i] = Channel(v);
    }
  }
  return to;
}

Bitmap ResampleNearest(const Bitmap& from, PixelSize size) {
  if (from.Empty() || size.width <= 0 || size.height <= 0) return {};
  Bitmap to = Bitmap::Unfilled(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    // Takes the pixel under each destination pixel's centre, the same way ResampleRegion picks
    // rows.
    const int sy =
        std::min(from.Height() - 1, static_cast<int>((y + 0.5) * from.Height() / size.height));
    const std::uint8_t* in = from.Row(sy);
    std::uint8_t* out = to.Row(y);
    for (int x = 0; x < size.width; ++x) {
      const int sx =
          std::min(from.Width() - 1, static_cast<int>((x + 0.5) * from.Width() / size.width));
      std::copy_n(in + static_cast<std::size_t>(sx) * 3, 3, out + static_cast<std::size_t>(x) * 3);
    }
  }
  return to;
}

PixelRect ScaledOut(const PixelRect& rect, double screenScale) {
  if (screenScale == 1.0) return rect;
  // Rectangles come from skin files: a huge one saturates instead of wrapping.
  const auto fit = [](double v) {
    return static_cast<int>(std::clamp(v, double{std::numeric_limits<int>::min()},
                                       double{std::numeric_limits<int>::max()}));
  };
  // Left and top round down and right and bottom round up, so the rectangle covers every screen
  // pixel it touches: {1,1,3,3} at 1.5 gives {1,1,5,5}.
  const auto down = [&](int v) { return fit(std::floor(v * screenScale)); };
  const auto up = [&](int v) { return fit(std::ceil(v * screenScale)); };
  return {down(rect.left), down(rect.top), up(rect.right), up(rect.bottom)};
}

std::optional<ScaledPicture> LoadSkinImageAt(const std::filesystem::path& path, double screenScale,
                                             Resampling resampling) {
  std::optional<Bitmap> picture;
  PixelSize description;
  // Whether a double exists is found by trying to load it.
  if (ChoosePicture(screenScale, true).fileScale == 2) {
    picture = LoadSkinImage(DoubleSizePath(path));
    if (picture && !EvenSize(picture->Width(), picture->Height())) picture.reset();
    if (picture) description = {picture->Width() / 2, picture->Height() / 2};
  }
  if (!picture) {
    picture = LoadSkinImage(path);
    if (!picture) return std::nullopt;
    description = {picture->Width(), picture->Height()};
  }
  const PixelSize screen = ScaledSize(description, screenScale);
  // A double at scale 2 has exactly the screen size and is not resampled.
  if (screen != PixelSize{picture->Width(), picture->Height()}) {
    picture = resampling == Resampling::Smooth ? ResampleSmooth(*picture, screen)
                                               : ResampleNearest(*picture, screen);
  }
  // The screen scale is recorded, not the file's scale.
  return ScaledPicture{.pixels = std::move(*picture), .scale = screenScale};
}

std::optional<WindowRegion> MaskRegionAt(const std::filesystem::path& path, Colour keyColour,
                                         double screenScale) {
  std::optional<WindowRegion> region;
  PixelSize description;
  if (ChoosePicture(screenScale, true).fileScale == 2) {
    region = MaskRegion(DoubleSizePath(path), keyColour);
    if (region && !EvenSize(region->bounds.Width(), region->bounds.Height())) region.reset();
    if (region) description = {region->bounds.Width() / 2, region->bounds.Height() / 2};
  }
  if (!region) {
    region = MaskRegion(path, keyColour);
    if (!region) return std::nullopt;
    description = {region->bounds.Width(), region->bounds.Height()};
  }
  const PixelSize screen = ScaledSize(description, screenScale);
  if (screen != PixelSize{region->bounds.Width(), region->bounds.Height()}) {
    // The mask is resampled as the picture is, so the window shape matches its pixels.
    region = ResampleRegion(*region, screen);
  }
  region->scale = screenScale;
  return region;
}

}  // namespace qv
