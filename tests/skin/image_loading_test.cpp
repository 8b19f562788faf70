// Windows bitmaps of every depth and JPEG files read into 24-bit pictures; broken files count
// as absent.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "skin/skin_fakes.h"
#include "skin/skin_image.h"

namespace qv {
namespace {

using test::BmpImage;
using test::BmpOptions;
using test::SkinFolder;

// Four colours that survive every depth exactly (5-bit channels hold multiples of 8 with the
// low bits replicated, so use 0 and 255 only).
BmpImage FourColours(int w, int h) {
  // Index (x + 2y) % 4 shifts the pattern by two each row, so neighbours differ across and down.
  // At a width of 7, rows also wrap mid-pattern.
  const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0x0000FF, 0xFF00FF};
  BmpImage img = BmpImage::Filled(w, h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) img.At(x, y) = colours[(x + 2 * y) % 4];
  }
  return img;
}

// Each mismatch stops the check at the first differing pixel and names its coordinates.
void ExpectPicture(const Bitmap& b, BmpImage img) {
  ASSERT_EQ(b.Width(), img.width);
  ASSERT_EQ(b.Height(), img.height);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      ASSERT_EQ(b.Pixel(x, y), img.At(x, y)) << "at " << x << "," << y;
    }
  }
}

// twoColours marks depths that hold only two colours, for which the pattern is folded to black and
// white.
struct DepthCase {
  const char* name;
  BmpOptions options;
  bool twoColours;
};

TEST(SkinImage, load_everyDepthAndOrientation_givesSamePixels) {
  const DepthCase cases[] = {
      {"1 bit", {.bitCount = 1}, true},
      {"4 bits", {.bitCount = 4}, false},
      {"8 bits", {.bitCount = 8}, false},
      {"8 bits top-down", {.bitCount = 8, .topDown = true}, false},
      {"8 bits RLE", {.bitCount = 8, .rle8 = true}, false},
      {"16 bits 5-5-5", {.bitCount = 16}, false},
      {"16 bits 5-6-5", {.bitCount = 16, .bitfields565 = true}, false},
      {"24 bits", {.bitCount = 24}, false},
      {"24 bits top-down", {.bitCount = 24, .topDown = true}, false},
      {"32 bits", {.bitCount = 32}, false},
      {"8 bits core header", {.bitCount = 8, .coreHeader = true}, false},
  };
  SkinFolder folder;
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Odd widths exercise row padding.
    BmpImage img = FourColours(7, 5);
    // Black and blue become black and the other two white, so the 1-bit file can hold the picture
    // exactly.
    if (c.twoColours) {
      for (auto& p : img.pixels) p = p == 0 || p == 0x0000FF ? 0 : 0xFFFFFF;
    }
    folder.WriteBmp("pic.bmp", img, c.options);
    // The file is rewritten for each case under the same name, so each load sees only that case's
    // encoding.
    const auto loaded = LoadSkinImage(folder.Path() / "pic.bmp");
    ASSERT_TRUE(loaded);
    ExpectPicture(*loaded, img);
    // Loaded rows are padded to a multiple of four bytes whatever the file's depth; at 7 pixels
    // wide that is 24 bytes.
    EXPECT_EQ(loaded->Stride() % 4, 0);
  }
}

TEST(SkinImage, load_rleWithDeltaAndAbsoluteRuns_paintsThem) {
  // 4x3 palette picture: delta over the first pixel, an absolute run of 3, end of bitmap
  // before the other rows: unpainted pixels take index 0.
  std::vector<std::uint8_t> bmp =
      test::EncodeBmp(BmpImage::Filled(4, 3, 0x0000FF), {.bitCount = 8, .rle8 = true});
  // Bytes 10 and 11 are the low half of the little-endian pixel-data offset, which is small here.
  // Cutting the file there drops the encoder's own RLE stream.
  const std::uint32_t off = bmp[10] | bmp[11] << 8;
  bmp.resize(off);
  // Palette index 1 := green.
  bmp[54 + 4] = 0x00;
  bmp[54 + 5] = 0xFF;
  bmp[54 + 6] = 0x00;
  // Read as RLE8 escapes: 0,2,1,0 moves one pixel right. Then 0,3 opens an absolute run of indices
  // 1,0,1, padded by one 0 byte to an even length. Finally 0,1 ends the bitmap.
  const std::uint8_t stream[] = {0, 2, 1, 0, 0, 3, 1, 0, 1, 0, 0, 1};
  bmp.insert(bmp.end(), std::begin(stream), std::end(stream));
  SkinFolder folder;
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "rle.bmp", bmp));
  const auto b = LoadSkinImage(folder.Path() / "rle.bmp");
  ASSERT_TRUE(b);
  const std::uint32_t red = 0x0000FF, green = 0x00FF00;
  // The bottom row is the file's first: red, green, red, green.
  EXPECT_EQ(b->Pixel(0, 2), red);
  EXPECT_EQ(b->Pixel(1, 2), green);
  EXPECT_EQ(b->Pixel(2, 2), red);
  EXPECT_EQ(b->Pixel(3, 2), green);
  // Row 0 is never reached by the stream, so its pixels keep index 0, the red of entry 0.
  EXPECT_EQ(b->Pixel(0, 0), red);
}

// A 16x16 24-bit file whose header fields sit at fixed offsets for the damage cases to patch.
std::vector<std::uint8_t> ValidBmp() {
  return test::EncodeBmp(FourColours(16, 16), {.bitCount = 24});
}

// Writes v little-endian, the byte order of BMP header fields.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(SkinImage, load_brokenBitmaps_countAsAbsent) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  // Offsets follow the BMP headers: 10 pixel-data offset, 14 info-header size, 18 width, 22
  // height, 28 bits per pixel, 30 compression. The top-down case uses 0x80000000, whose negation
  // does not fit a 32-bit int.
  const Case cases[] = {
      {"truncated pixels", [](auto& b) { b.resize(b.size() - 1); }},
      {"truncated header", [](auto& b) { b.resize(30); }},
      {"empty file", [](auto& b) { b.clear(); }},
      {"no signature", [](auto& b) { b[0] = 'X'; }},
      {"huge width", [](auto& b) { Put32(b, 18, 0x7FFFFFFF); }},
      {"huge height", [](auto& b) { Put32(b, 22, 0x40000000); }},
      {"top-down minimum height", [](auto& b) { Put32(b, 22, 0x80000000u); }},
      {"zero width", [](auto& b) { Put32(b, 18, 0); }},
      {"pixel offset past end", [](auto& b) { Put32(b, 10, 0xFFFFFFF0u); }},
      {"header size past end", [](auto& b) { Put32(b, 14, 0x10000); }},
      {"unknown depth", [](auto& b) { b[28] = 7; }},
      {"unknown compression", [](auto& b) { b[30] = 9; }},
      {"RLE8 on 24 bits", [](auto& b) { b[30] = 1; }},
  };
  SkinFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = ValidBmp();
    c.damage(bytes);
    ASSERT_TRUE(test::WriteBytes(folder.Path() / "bad.bmp", bytes));
    // Every damaged file reads as absent, never as a partial picture.
    EXPECT_FALSE(LoadSkinImage(folder.Path() / "bad.bmp"));
  }
}

TEST(SkinImage, load_rleHeaderClaimingMorePixelsThanDataCanHold_isAbsent) {
  auto bytes = test::EncodeBmp(BmpImage::Filled(4, 4, 0), {.bitCount = 8, .rle8 = true});
  // The RLE stream still describes 4x4, but the header now claims 100000 x 100000. The file is far
  // too short to back that, and it must be refused rather than allocated.
  Put32(bytes, 18, 100000);
  Put32(bytes, 22, 100000);
  SkinFolder folder;
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "bomb.bmp", bytes));
  EXPECT_FALSE(LoadSkinImage(folder.Path() / "bomb.bmp"));
}

// As for JPEG: a bitmap whose bytes could hold its pixels, but more of them than any skin needs.
TEST(SkinImage, load_bitmapLargerThanTheLimit_isAbsent) {
  struct Case {
    std::uint32_t w, h;
    int bitCount;
  };
  // 16385 is one past the 16384 allowed per side. 8200 x 8200 stays under that on each side yet is
  // refused, so a total limit applies too; at 1 bit per pixel the file stays near 8 MB.
  const Case cases[] = {{16385, 1, 24}, {1, 16385, 24}, {8200, 8200, 1}};
  SkinFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto bytes = test::EncodeBmp(BmpImage::Filled(1, 1, 0), {.bitCount = c.bitCount});
    Put32(bytes, 18, c.w);
    Put32(bytes, 22, c.h);
    // Three offset bytes suffice because the pixel data starts just after the short headers.
    const std::size_t pixelsAt = bytes[10] | (bytes[11] << 8) | (bytes[12] << 16);
    // Row size rounds bits up to whole 32-bit words. For example, 16385 pixels at 24 bits give
    // (393240 + 31) / 32 * 4 = 49156 bytes.
    const std::size_t stride =
        (std::size_t{c.w} * static_cast<std::size_t>(c.bitCount) + 31) / 32 * 4;
    // The file holds every claimed row, so only the size limit, not truncation, can refuse it.
    bytes.resize(pixelsAt + stride * c.h, 0);
    ASSERT_TRUE(test::WriteBytes(folder.Path() / "big.bmp", bytes));
    EXPECT_FALSE(LoadSkinImage(folder.Path() / "big.bmp"));
  }
  // Exactly 16384 wide still loads, so the per-side limit is inclusive.
  auto edge = test::EncodeBmp(BmpImage::Filled(16384, 1, 0x102030), {.bitCount = 24});
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "edge.bmp", edge));
  const auto picture = LoadSkinImage(folder.Path() / "edge.bmp");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 16384);
}

TEST(SkinImage, load_palettedWithFewerEntries_mapsMissingIndicesToBlack) {
  // A 2-entry palette (biClrUsed = 2) but a pixel of index 200.
  auto bytes = test::EncodeBmp(BmpImage::Filled(4, 1, 0xFFFFFF), {.bitCount = 8});
  // Rebuild with clrUsed = 2 and the pixel data moved up.
  const std::size_t off = 54 + 256 * 4;
  // Keeps the 54 header bytes and two palette entries, and drops the other 254 entries the encoder
  // wrote.
  const std::size_t header = 54 + 8;
  std::vector<std::uint8_t> b(header + (bytes.size() - off));
  std::copy(bytes.begin(), bytes.begin() + header, b.begin());
  std::copy(bytes.begin() + static_cast<long>(off), bytes.end(), b.begin() + header);
  // Offset 46 is the count of palette colours used, now 2. Offset 10 then points at pixels right
  // after the shortened palette.
  Put32(b, 46, 2);
  Put32(b, 10, static_cast<std::uint32_t>(header));
  // The one 4-pixel row has no padding, so size - 4 is pixel 0. Index 200 lies past the two
  // entries and must read as black.
  b[b.size() - 4] = 200;
  SkinFolder folder;
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "p.bmp", b));
  const auto pic = LoadSkinImage(folder.Path() / "p.bmp");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->Pixel(0, 0), 0x000000u);
  // Pixel 1 keeps an index inside the kept palette and stays white.
  EXPECT_EQ(pic->Pixel(1, 0), 0xFFFFFFu);
}

// A JPEG of w × h, each row filled by `fill(row, y)`; libjpeg's defaults give 4:2:0 colour.
std::vector<std::uint8_t> Compress(int w, int h, int components, int quality,
                                   const std::function<void(std::uint8_t*, int)>& fill) {
  // jpeg_std_error's default error exit ends the process, so this helper suits only inputs it
  // builds itself.
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // jpeg_mem_dest allocates the output with malloc, which is why the bytes are copied and the
  // buffer freed.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  // TRUE keeps the quantisation tables within baseline limits.
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * components);
  // next_scanline is the row index handed to fill.
  while (c.next_scanline < c.image_height) {
    fill(row.data(), static_cast<int>(c.next_scanline));
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

// The low byte becomes the red sample and the high byte blue, matching Colour, where 0x0000FF is
// red. Grey uses the low byte only.
std::vector<std::uint8_t> CompressJpeg(int w, int h, std::uint32_t colour, int components = 3) {
  return Compress(w, h, components, 95, [&](std::uint8_t* row, int) {
    for (int x = 0; x < w; ++x) {
      if (components == 3) {
        row[3 * x] = static_cast<std::uint8_t>(colour);
        row[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(colour >> 16);
      } else {
        row[x] = static_cast<std::uint8_t>(colour);
      }
    }
  });
}

// Allows up to three steps per channel for JPEG's lossy rounding.
bool Near(Colour a, Colour b) {
  for (int s = 0; s < 24; s += 8) {
    if (std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)) > 3)
      return false;
  }
  return true;
}

TEST(SkinImage, load_jpeg_decodesColourAndGrey) {
  SkinFolder folder;
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "a.jpg", CompressJpeg(33, 17, 0x3080C0)));
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "g.jpeg", CompressJpeg(8, 8, 0x80, 1)));
  const auto colour = LoadSkinImage(folder.Path() / "a.jpg");
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->Width(), 33);
  EXPECT_EQ(colour->Height(), 17);
  EXPECT_TRUE(Near(colour->Pixel(16, 8), 0x3080C0)) << std::hex << colour->Pixel(16, 8);
  const auto grey = LoadSkinImage(folder.Path() / "g.jpeg");
  ASSERT_TRUE(grey);
  // A one-channel JPEG comes back as grey with all three channels equal.
  EXPECT_TRUE(Near(grey->Pixel(3, 3), 0x808080)) << std::hex << grey->Pixel(3, 3);
}

// A picture with detail everywhere, in 4:2:0 colour, so that cropping and skipping show.
std::vector<std::uint8_t> CompressPatternJpeg(int w, int h) {
  // Mixing x and y gives every block and chroma cell different content, so a crop off by one pixel
  // would change values.
  return Compress(w, h, 3, 80, [&](std::uint8_t* row, int y) {
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x * 7 + y * 3);
      row[3 * x + 1] = static_cast<std::uint8_t>((x ^ y) * 5);
      row[3 * x + 2] = static_cast<std::uint8_t>(y * 11 - x);
    }
  });
}

TEST(SkinImage, jpegSource_regionsEqualTheWholeDecode) {
  SkinFolder folder;
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "p.jpg", CompressPatternJpeg(203, 141)));
  const auto whole = LoadSkinImage(folder.Path() / "p.jpg");
  const auto source = OpenJpegSource(folder.Path() / "p.jpg");
  ASSERT_TRUE(whole);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Size(), (PixelSize{203, 141}));
  // Rectangles are left, top, right, bottom, with right and bottom exclusive. They cover the whole
  // picture, a start off the 8-pixel grid, a single pixel, the bottom-right corner and a one-row
  // strip.
  const PixelRect rects[] = {
      {0, 0, 203, 141}, {5, 3, 40, 21},       {17, 9, 18, 10},
      {31, 40, 97, 77}, {190, 130, 203, 141}, {100, 0, 203, 1},
  };
  for (const PixelRect& r : rects) {
    const auto region = source->Region(r);
    ASSERT_TRUE(region) << r.left << "," << r.top;
    ASSERT_EQ(region->Width(), r.Width());
    ASSERT_EQ(region->Height(), r.Height());
    int differing = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        // Pixels must be exactly equal, not just near, so a region decode gives the same bytes as
        // the whole decode.
        differing += region->Pixel(x - r.left, y - r.top) != whole->Pixel(x, y);
      }
    }
    EXPECT_EQ(differing, 0) << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
  }
  // Only JPEG names give a source, and only files whose header reads.
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "p.JPG", CompressPatternJpeg(8, 8)));
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "bad.jpg", std::vector<std::uint8_t>{0xFF, 0xD8}));
  // Only a lower-case jpg name opens a source, even though p.JPG holds a valid JPEG. bad.jpg has a
  // start marker but no header, and none.jpg does not exist.
  EXPECT_EQ(OpenJpegSource(folder.Path() / "p.JPG"), nullptr);
  EXPECT_EQ(OpenJpegSource(folder.Path() / "bad.jpg"), nullptr);
  EXPECT_EQ(OpenJpegSource(folder.Path() / "none.jpg"), nullptr);
}

TEST(SkinImage, cutPictureFromSource_readsEachPieceWhenFirstUsed) {
  SkinFolder folder;
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "p.jpg", CompressPatternJpeg(64, 48)));
  const auto whole = LoadSkinImage(folder.Path() / "p.jpg");
  ASSERT_TRUE(whole);
  const PixelRect keep[] = {{2, 2, 20, 12}, {30, 20, 60, 40}};
  // The lazy picture reads nothing until a pixel is asked for, then decodes only the piece holding
  // it. The first piece is 18x10, so PixelBytes becomes its stride times 10.
  CutPicture lazy(OpenJpegSource(folder.Path() / "p.jpg"), keep);
  const CutPicture eager(*whole, keep);
  EXPECT_EQ(lazy.PixelBytes(), 0u);
  EXPECT_EQ(lazy.Pixel(5, 5), eager.Pixel(5, 5));
  EXPECT_EQ(lazy.PixelBytes(), static_cast<std::size_t>(Bitmap::StrideFor(18)) * 10);
  Bitmap a(64, 48), b(64, 48);
  // Copying the whole frame reads the second piece too, after which both pictures hold the same
  // number of bytes.
  lazy.CopyTo(a, {0, 0, 64, 48});
  eager.CopyTo(b, {0, 0, 64, 48});
  EXPECT_EQ(a.Pixel(45, 30), b.Pixel(45, 30));
  EXPECT_EQ(lazy.PixelBytes(), eager.PixelBytes());
  // (25, 15) lies in neither kept piece, so it has no pixel at all.
  EXPECT_EQ(lazy.Pixel(25, 15), std::nullopt);

  // A picture drawn into pieces not read yet waits for them: nothing is read for it, and the
  // piece shows it over the state's own pixels once read.
  CutPicture later(OpenJpegSource(folder.Path() / "p.jpg"), keep);
  // The 2x2 black bitmap lands inside the first piece, which is not read yet. The draw is kept
  // instead of forcing a read.
  later.Blit(std::make_shared<const Bitmap>(2, 2), {0, 0}, {3, 3, 5, 5});
  EXPECT_EQ(later.PixelBytes(), 0u);
  EXPECT_EQ(later.Pixel(3, 3), 0u);  // the drawn black
  // Reading a pixel outside the drawn square reads the piece, and the piece matches the eager copy
  // there.
  EXPECT_EQ(later.Pixel(6, 6), eager.Pixel(6, 6));
}

TEST(SkinImage, load_brokenJpeg_isAbsentAndProcessSurvives) {
  auto good = CompressJpeg(64, 64, 0x102030);
  SkinFolder folder;
  // The first 20 bytes keep the opening markers but none of the frame or scan data.
  std::vector<std::uint8_t> header(good.begin(), good.begin() + 20);
  std::vector<std::uint8_t> lying = good;
  // SOF0 height and width bytes: claim 65000 x 65000 on a tiny file.
  for (std::size_t i = 0; i + 8 < lying.size(); ++i) {
    if (lying[i] == 0xFF && lying[i + 1] == 0xC0) {
      lying[i + 5] = lying[i + 7] = 0xFD;
      lying[i + 6] = lying[i + 8] = 0xE8;
      break;
    }
  }
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "cut.jpg", header));
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "lying.jpg", lying));
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "garbage.jpg", garbage));
  EXPECT_FALSE(LoadSkinImage(folder.Path() / "cut.jpg"));
  EXPECT_FALSE(LoadSkinImage(folder.Path() / "lying.jpg"));
  EXPECT_FALSE(LoadSkinImage(folder.Path() / "garbage.jpg"));
}

// Sets a JPEG's frame size in its SOF0 header.
void DeclareJpegSize(std::vector<std::uint8_t>& jpeg, int w, int h) {
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(h);
      jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(w);
      return;
    }
  }
  // FAIL returns only from this helper, so the calling test goes on with the unpatched size.
  FAIL() << "no SOF0 marker";
}

// A file padded to megabytes passes any ratio of pixels to bytes; the absolute limits keep
// such a header from asking for gigabytes.
TEST(SkinImage, load_jpegDeclaringMoreThanTheLimit_isAbsent) {
  struct Case {
    int w, h;
    std::size_t padTo;
  };
  // 65500 square padded to 2.3 MB passes any ratio of pixels to bytes, so only the absolute limits
  // refuse it. The other cases go one past a side or over the total.
  const Case cases[] = {
      {65500, 65500, 2'300'000}, {16385, 8, 0}, {8, 16385, 0}, {8200, 8200, 100'000}};
  SkinFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto jpeg = CompressJpeg(16, 16, 0x102030);
    DeclareJpegSize(jpeg, c.w, c.h);
    // Padding only enlarges the file; the declared size is what must be refused.
    if (jpeg.size() < c.padTo) jpeg.resize(c.padTo, 0);
    ASSERT_TRUE(test::WriteBytes(folder.Path() / "big.jpg", jpeg));
    EXPECT_FALSE(LoadSkinImage(folder.Path() / "big.jpg"));
  }
  // 16384 x 2 sits exactly at the side limit and still decodes.
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "edge.jpg", CompressJpeg(16384, 2, 0x102030)));
  const auto edge = LoadSkinImage(folder.Path() / "edge.jpg");
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->Width(), 16384);
}

// Frees blocks of `size` bytes full of 0xA5, so that the next allocations of that size are
// likely to get dirty memory back from the heap.
void DirtyHeap(std::size_t size) {
  // Sixteen blocks of the same size make it likelier that one is handed back for the next
  // allocation.
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) {
    blocks.push_back(std::malloc(size));
    std::memset(blocks.back(), 0xA5, size);
  }
  for (void* b : blocks) std::free(b);
}

bool PaddingIsZero(const Bitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    // Bytes past width * 3 are row padding up to the 4-byte stride. Width 1 has one such byte
    // (stride 4), width 2 has two (stride 8), and width 7 has three (stride 24).
    for (int i = b.Width() * 3; i < b.Stride(); ++i) {
      if (b.Row(y)[i] != 0) return false;
    }
  }
  return true;
}

// Decoders skip clearing the pixels they write; the row padding must still read as zero,
// and a new picture must still be black, whatever memory the heap hands out.
TEST(SkinImage, load_rowsWithPadding_keepThePaddingZero) {
  SkinFolder folder;
  // Width 4 has no padding, so these widths cover padding of 1, 2 and 3 bytes, each twice.
  for (const int width : {1, 2, 3, 5, 6, 7}) {
    constexpr int kHeight = 3;
    const std::size_t bytes = static_cast<std::size_t>(Bitmap::StrideFor(width)) * kHeight;
    folder.WriteBmp("p.bmp", FourColours(width, kHeight));
    ASSERT_TRUE(test::WriteBytes(folder.Path() / "p.jpg", CompressJpeg(width, kHeight, 0xFFFFFF)));
    for (const char* name : {"p.bmp", "p.jpg"}) {
      // Dirtying the heap with blocks of the picture's byte size right before each load makes an
      // uncleared buffer show 0xA5 in its padding.
      DirtyHeap(bytes);
      const auto picture = LoadSkinImage(folder.Path() / name);
      ASSERT_TRUE(picture) << name << " " << width;
      EXPECT_TRUE(PaddingIsZero(*picture)) << name << " " << width;
    }
    DirtyHeap(bytes);
    // A freshly built Bitmap must be zero in every byte, padding included.
    const Bitmap black(width, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int i = 0; i < black.Stride(); ++i) ASSERT_EQ(black.Row(y)[i], 0) << width;
    }
  }
}

// seed is added to each of the three channel bytes and x + 16y varies by position, so pictures
// with different seeds differ at every pixel.
Bitmap Numbered(int w, int h, int seed) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<Colour>(seed * 0x10101 + x + 16 * y));
  }
  return b;
}

void ExpectSameBytes(const Bitmap& a, const Bitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  ASSERT_EQ(a.Stride(), b.Stride());
  for (int y = 0; y < a.Height(); ++y) {
    for (int i = 0; i < a.Stride(); ++i) ASSERT_EQ(a.Row(y)[i], b.Row(y)[i]) << y << " " << i;
  }
}

TEST(SkinImage, bitmapCopy_overPicturesOfAnySize_givesTheSameBytes) {
  const struct {
    int fromW, fromH, toW, toH;
  } cases[] = {{3, 2, 5, 4}, {5, 4, 3, 2}, {4, 4, 4, 4}, {3, 2, 0, 0}, {0, 0, 3, 2}};
  for (const auto& c : cases) {
    const Bitmap from = Numbered(c.fromW, c.fromH, 1);
    Bitmap to = Numbered(c.toW, c.toH, 2);
    to = from;
    ExpectSameBytes(to, from);
    const Bitmap constructed(from);
    ExpectSameBytes(constructed, from);
    EXPECT_EQ(to.Empty(), from.Empty());
  }
}

TEST(SkinImage, load_upperCaseJpgName_isReadAsBitmap) {
  SkinFolder folder;
  ASSERT_TRUE(test::WriteBytes(folder.Path() / "jpeg.JPG", CompressJpeg(8, 8, 0)));
  folder.WriteBmp("bitmap.JPG", FourColours(3, 3));
  // A JPEG under an upper-case .JPG name goes to the bitmap reader and fails there, while a real
  // bitmap under such a name loads.
  EXPECT_FALSE(LoadSkinImage(folder.Path() / "jpeg.JPG"));
  EXPECT_TRUE(LoadSkinImage(folder.Path() / "bitmap.JPG"));
}

TEST(SkinImage, load_missingOrEmptyName_isAbsent) {
  SkinFolder folder;
  EXPECT_FALSE(LoadSkinImage(folder.Path() / "missing.bmp"));
  // The folder path names a directory and the empty path names nothing; both read as absent.
  EXPECT_FALSE(LoadSkinImage(folder.Path()));
  EXPECT_FALSE(LoadSkinImage(""));
}

}  // namespace
}  // namespace qv
