// Window shapes from mask bitmaps: runs of non-key pixels, compared in the file's format.

#include <gtest/gtest.h>

#include "skin/skin_fakes.h"
#include "skin/skin_image.h"

namespace qv {
namespace {

using test::BmpImage;
using test::BmpOptions;

constexpr std::uint32_t kWhite = 0xFFFFFF;

TEST(MaskRegion, mask_allWhiteOrNoWhite_givesEmptyOrFullShape) {
  test::SkinFolder folder;
  folder.WriteBmp("white.bmp", BmpImage::Filled(5, 3, kWhite));
  folder.WriteBmp("black.bmp", BmpImage::Filled(5, 3, 0));
  const auto empty = MaskRegion(folder.Path() / "white.bmp", kWhite);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->rects.empty());
  EXPECT_EQ(empty->bounds, (PixelRect{0, 0, 5, 3}));
  const auto full = MaskRegion(folder.Path() / "black.bmp", kWhite);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->rects, (std::vector<PixelRect>{{0, 0, 5, 1}, {0, 1, 5, 2}, {0, 2, 5, 3}}));
}

TEST(MaskRegion, mask_everyAcceptedDepth_givesRunsFromTheTopRow) {
  // Row 0: white, black, black, white, black (run to the right edge). Row 1: all white.
  BmpImage img = BmpImage::Filled(5, 2, kWhite);
  img.At(1, 0) = img.At(2, 0) = img.At(4, 0) = 0x123456;
  const std::vector<PixelRect> expected = {{1, 0, 3, 1}, {4, 0, 5, 1}};
  const BmpOptions depths[] = {
      {.bitCount = 8},  {.bitCount = 8, .rle8 = true},     {.bitCount = 16, .bitfields565 = true},
      {.bitCount = 24}, {.bitCount = 24, .topDown = true}, {.bitCount = 32}};
  test::SkinFolder folder;
  for (const BmpOptions& o : depths) {
    SCOPED_TRACE(o.bitCount);
    folder.WriteBmp("mask.bmp", img, o);
    const auto region = MaskRegion(folder.Path() / "mask.bmp", kWhite);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->rects, expected);
  }
}

TEST(MaskRegion, mask_otherDepthsOrMissingFile_giveNoRegion) {
  test::SkinFolder folder;
  folder.WriteBmp("one.bmp", BmpImage::Filled(4, 4, 0), {.bitCount = 1});
  folder.WriteBmp("four.bmp", BmpImage::Filled(4, 4, 0), {.bitCount = 4});
  EXPECT_FALSE(MaskRegion(folder.Path() / "one.bmp", kWhite));
  EXPECT_FALSE(MaskRegion(folder.Path() / "four.bmp", kWhite));
  EXPECT_FALSE(MaskRegion(folder.Path() / "none.bmp", kWhite));
}

TEST(MaskRegion, mask_keyColour_isMatchedWithRedAndBlueInPlace) {
  // A red key must not match blue pixels: the key is converted to the file's byte order.
  BmpImage img = BmpImage::Filled(2, 1, 0x0000FF);
  img.At(1, 0) = 0xFF0000;
  test::SkinFolder folder;
  folder.WriteBmp("rb.bmp", img);
  const auto region = MaskRegion(folder.Path() / "rb.bmp", 0x0000FF);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->rects, (std::vector<PixelRect>{{1, 0, 2, 1}}));
}

}  // namespace
}  // namespace qv
