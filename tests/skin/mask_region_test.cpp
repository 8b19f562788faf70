// Window shapes from mask bitmaps: runs of non-key pixels, compared in the file's format.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "skin/shape_cache.h"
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

// A mask whose shape is one run per row: row y runs from x = y to the right edge.
BmpImage Steps(int w, int h) {
  BmpImage img = BmpImage::Filled(w, h, kWhite);
  for (int y = 0; y < h; ++y) {
    for (int x = y; x < w; ++x) img.At(x, y) = 0;
  }
  return img;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ShapeCacheTest : public ::testing::Test {
 protected:
  ShapeCacheTest() { folder.WriteBmp("mask.bmp", Steps(6, 3)); }
  std::filesystem::path Mask() const { return folder.Path() / "mask.bmp"; }
  std::filesystem::path Cache() const { return folder.Path() / "shapes"; }
  std::filesystem::path CacheFile() const { return ShapeCacheFile(Cache(), Mask()); }
  std::optional<WindowRegion> Cached(Colour key = kWhite) const {
    return CachedMaskRegion(Mask(), key, Cache());
  }
  // What the cache file holds when read for the mask as it is now.
  std::optional<WindowRegion> Stored() const {
    return DecodeShapeCache(ReadBytes(CacheFile()), *StampOf(Mask(), kWhite));
  }

  test::SkinFolder folder;
};

TEST_F(ShapeCacheTest, cachedMaskRegion_isReadFromTheCacheWhileTheMaskIsUnchanged) {
  const auto scanned = MaskRegion(Mask(), kWhite);
  ASSERT_TRUE(scanned);
  ASSERT_EQ(Cached(), scanned);
  ASSERT_EQ(Stored(), scanned);

  // A shape planted under the mask's own stamp is taken as it is: the mask is not scanned.
  const WindowRegion planted{{{0, 0, 1, 1}}, {0, 0, 6, 3}};
  WriteBytes(CacheFile(), EncodeShapeCache(*StampOf(Mask(), kWhite), planted));
  EXPECT_EQ(Cached(), planted);
  // Another key colour is another shape.
  EXPECT_EQ(Cached(0x000000), MaskRegion(Mask(), 0x000000));
}

TEST_F(ShapeCacheTest, cachedMaskRegion_staleCache_isScannedAgainAndRewritten) {
  ASSERT_TRUE(Cached());
  const auto stampBefore = StampOf(Mask(), kWhite);
  const WindowRegion planted{{{0, 0, 1, 1}}, {0, 0, 6, 3}};
  struct Change {
    const char* what;
    BmpImage mask;
    bool sameSize;
  };
  const Change changes[] = {
      {"another size", Steps(7, 3), false},
      {"same size, other pixels, later time", BmpImage::Filled(6, 3, 0), true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    WriteBytes(CacheFile(), EncodeShapeCache(*StampOf(Mask(), kWhite), planted));
    const auto before = std::filesystem::last_write_time(Mask());
    folder.WriteBmp("mask.bmp", c.mask);
    // File times can be coarser than two writes: the later time is set outright.
    std::filesystem::last_write_time(Mask(), before + std::chrono::seconds(1));
    EXPECT_EQ(StampOf(Mask(), kWhite)->size == stampBefore->size, c.sameSize);
    const auto scanned = MaskRegion(Mask(), kWhite);
    EXPECT_EQ(Cached(), scanned);
    EXPECT_EQ(Stored(), scanned);
  }
}

TEST_F(ShapeCacheTest, cachedMaskRegion_corruptCache_isIgnoredAndRewritten) {
  const auto scanned = MaskRegion(Mask(), kWhite);
  ASSERT_EQ(Cached(), scanned);
  const std::string good = ReadBytes(CacheFile());
  const auto flipped = [&good](std::size_t at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 5)},
      {"magic", flipped(0)},
      {"a rectangle", flipped(good.size() - 10)},
      {"checksum", flipped(good.size() - 1)},
      {"one byte more", good + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(CacheFile(), c.bytes);
    EXPECT_EQ(DecodeShapeCache(c.bytes, *StampOf(Mask(), kWhite)), std::nullopt);
    EXPECT_EQ(Cached(), scanned);
    EXPECT_EQ(ReadBytes(CacheFile()), good);
  }
}

TEST_F(ShapeCacheTest, cachedMaskRegion_withoutMaskOrWritableCache_stillShapes) {
  EXPECT_EQ(CachedMaskRegion(folder.Path() / "none.bmp", kWhite, Cache()), std::nullopt);
  // The cache folder's place is taken by a file: the shape is scanned every time.
  WriteBytes(Cache(), "not a folder");
  EXPECT_EQ(Cached(), MaskRegion(Mask(), kWhite));
}

}  // namespace
}  // namespace qv
