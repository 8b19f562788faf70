// Pictures for the screen's scale: which file each scale takes, the one resampling to the
// screen's pixels, and a mask from the same scale as the pictures.

#include <gtest/gtest.h>

#include <algorithm>

#include "skin/picture_scale.h"
#include "skin/skin_fakes.h"

namespace qv {
namespace {

using test::BmpImage;
using test::SkinFolder;

constexpr Colour kOneX = 0x0000FF;
constexpr Colour kTwoX = 0x00FF00;

struct ScaleCase {
  double scale;
  bool doubleExists;
  PictureChoice choice;
  Colour shown;  // the colour the fixture's chosen file is filled with
};

// A 10x6 picture in one colour, with a 20x12 one of another colour beside it when asked.
class ScaleFixture {
 public:
  explicit ScaleFixture(bool withDouble) {
    folder_.WriteBmp("state.bmp", BmpImage::Filled(10, 6, kOneX));
    if (withDouble) folder_.WriteBmp("state@2x.bmp", BmpImage::Filled(20, 12, kTwoX));
  }
  [[nodiscard]] std::filesystem::path Picture() const { return folder_.Path() / "state.bmp"; }

 private:
  SkinFolder folder_;
};

TEST(PictureScale, eachScale_takesItsFileAndComposesToScreenPixels) {
  const ScaleCase cases[] = {
      {1.0, true, {.fileScale = 1, .resample = false}, kOneX},
      {1.25, true, {.fileScale = 1, .resample = true}, kOneX},
      {1.5, true, {.fileScale = 2, .resample = true}, kTwoX},
      {2.0, true, {.fileScale = 2, .resample = false}, kTwoX},
      {3.0, true, {.fileScale = 2, .resample = true}, kTwoX},
      {1.0, false, {.fileScale = 1, .resample = false}, kOneX},
      {1.25, false, {.fileScale = 1, .resample = true}, kOneX},
      {1.5, false, {.fileScale = 1, .resample = true}, kOneX},
      {2.0, false, {.fileScale = 1, .resample = true}, kOneX},
      {3.0, false, {.fileScale = 1, .resample = true}, kOneX},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "scale " << c.scale << (c.doubleExists ? " with" : " without") << " @2x");
    EXPECT_EQ(ChoosePicture(c.scale, c.doubleExists), c.choice);

    const ScaleFixture skin(c.doubleExists);
    const auto picture = LoadSkinImageAt(skin.Picture(), c.scale);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->scale, c.scale);
    const PixelSize expected = ScaledSize({10, 6}, c.scale);
    ASSERT_EQ(picture->pixels.Width(), expected.width);
    ASSERT_EQ(picture->pixels.Height(), expected.height);
    // A one-colour picture stays that colour through any resampling: weights add up to one.
    EXPECT_EQ(picture->pixels.Pixel(0, 0), c.shown);
    EXPECT_EQ(picture->pixels.Pixel(expected.width - 1, expected.height - 1), c.shown);
  }
}

TEST(PictureScale, brokenDoublePicture_fallsBackToTheOneX) {
  SkinFolder folder;
  folder.WriteBmp("state.bmp", BmpImage::Filled(10, 6, kOneX));
  folder.WriteBmp("state@2x.bmp", BmpImage::Filled(21, 12, kTwoX));  // odd: not drawn for 2x
  folder.Write("other@2x.bmp", "not a bitmap");
  folder.WriteBmp("other.bmp", BmpImage::Filled(4, 4, kOneX));

  for (const char* name : {"state.bmp", "other.bmp"}) {
    SCOPED_TRACE(name);
    const auto picture = LoadSkinImageAt(folder.Path() / name, 2.0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels.Pixel(0, 0), kOneX);
  }
  EXPECT_FALSE(LoadSkinImageAt(folder.Path() / "missing.bmp", 2.0));
}

TEST(PictureScale, resample_keepsThinLinesAndBlendsEdges) {
  // A one-pixel white line on black, reduced from 2x to 1.5x: averaged, it stays visible.
  Bitmap line(20, 4);
  for (int y = 0; y < 4; ++y) line.SetPixel(9, y, 0xFFFFFF);
  const Bitmap reduced = ResampleSmooth(line, {15, 3});
  std::uint32_t brightest = 0;
  for (int x = 0; x < 15; ++x) brightest = std::max(brightest, reduced.Pixel(x, 1) & 0xFF);
  EXPECT_GE(brightest, 64u);
  EXPECT_LT(brightest, 255u);  // blended, not picked

  // A black-white step enlarged to 1.25x passes through grey: smooth, not blocky.
  Bitmap step(8, 1);
  for (int x = 4; x < 8; ++x) step.SetPixel(x, 0, 0xFFFFFF);
  const Bitmap enlarged = ResampleSmooth(step, {10, 1});
  EXPECT_EQ(enlarged.Pixel(0, 0), 0u);
  EXPECT_EQ(enlarged.Pixel(9, 0), 0xFFFFFFu);
  bool grey = false;
  for (int x = 0; x < 10; ++x) {
    const Colour c = enlarged.Pixel(x, 0) & 0xFF;
    grey = grey || (c > 0 && c < 255);
  }
  EXPECT_TRUE(grey);
}

// The mask's triangle corner: inside below the diagonal x < y.
BmpImage Corner(int size) {
  BmpImage mask = BmpImage::Filled(size, size, 0xFFFFFF);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < y; ++x) mask.At(x, y) = 0x000000;
  }
  return mask;
}

int InsideCount(const WindowRegion& region) {
  int pixels = 0;
  for (const PixelRect& r : region.rects) pixels += r.Width() * r.Height();
  return pixels;
}

TEST(PictureScale, mask_comesFromThePicturesScale) {
  SkinFolder folder;
  folder.WriteBmp("mask.bmp", Corner(8));
  folder.WriteBmp("mask@2x.bmp", Corner(16), {.bitCount = 8});

  const auto one = MaskRegionAt(folder.Path() / "mask.bmp", 0xFFFFFF, 1.0);
  const auto two = MaskRegionAt(folder.Path() / "mask.bmp", 0xFFFFFF, 2.0);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->bounds, (PixelRect{0, 0, 8, 8}));
  EXPECT_EQ(two->bounds, (PixelRect{0, 0, 16, 16}));
  // The @2x file's own diagonal, one pixel per step; an enlarged 1x mask would step by two.
  EXPECT_EQ(InsideCount(*two), 16 * 15 / 2);
  EXPECT_EQ(InsideCount(*one), 8 * 7 / 2);

  // Between scales the chosen mask is resampled to the picture's size.
  const auto between = MaskRegionAt(folder.Path() / "mask.bmp", 0xFFFFFF, 1.25);
  ASSERT_TRUE(between);
  EXPECT_EQ(between->bounds, (PixelRect{0, 0, 10, 10}));
  EXPECT_FALSE(MaskRegionAt(folder.Path() / "none.bmp", 0xFFFFFF, 2.0));
}

}  // namespace
}  // namespace qv
