/*
 * Builds a whole BMP file in memory from a BmpImage and BmpOptions; WriteBytes then saves the
 * bytes. EncodeBmp first gathers the palette for depths of 8 bits or less. It encodes each row
 * through EncodeRow, packs it with EncodeRle8Row when RLE8 is asked for, and appends the rows in
 * file order. Last it lays out the file header, the info or core header, the 5-6-5 masks and the
 * palette in front of the pixel data. Put16 and Put32 write values little-endian into a buffer
 * that is already sized.
 */
#include "support/bmp_writer.h"

#include <algorithm>
#include <fstream>

namespace qv::test {
namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Colours are 0x00BBGGRR, so red is the low byte and blue the third.
std::uint32_t R(std::uint32_t c) {
  return c & 0xFF;
}
std::uint32_t G(std::uint32_t c) {
  return c >> 8 & 0xFF;
}
std::uint32_t B(std::uint32_t c) {
  return c >> 16 & 0xFF;
}

std::vector<std::uint8_t> EncodeRow(const BmpImage& img, int y, const BmpOptions& o,
                                    const std::vector<std::uint32_t>& palette) {
  const auto index = [&](std::uint32_t c) {
    return static_cast<std::uint32_t>(std::find(palette.begin(), palette.end(), c) -
                                      palette.begin());
  };
  // Each row is padded to a multiple of 4 bytes. Example: width 10 at 4 bits gives (40 + 31) / 32
  // * 4 = 8 bytes.
  const std::size_t stride = (static_cast<std::size_t>(img.width) * o.bitCount + 31) / 32 * 4;
  std::vector<std::uint8_t> row(stride, 0);
  for (int x = 0; x < img.width; ++x) {
    const std::uint32_t c = img.pixels[static_cast<std::size_t>(y) * img.width + x];
    switch (o.bitCount) {
      case 1:
        // The leftmost pixel goes in the highest bit, so x = 0 sets bit 7 of byte 0.
        row[x / 8] |= static_cast<std::uint8_t>(index(c) << (7 - x % 8));
        break;
      case 4:
        // Even x fills the high nibble and odd x the low one.
        row[x / 2] |= static_cast<std::uint8_t>(index(c) << (x % 2 ? 0 : 4));
        break;
      case 8:
        row[x] = static_cast<std::uint8_t>(index(c));
        break;
      case 16: {
        // Pure red (R = 0xFF) packs to 31 << 11 = 0xF800 in 5-6-5 and to 31 << 10 = 0x7C00 in
        // 5-5-5.
        const std::uint32_t v = o.bitfields565 ? (R(c) >> 3) << 11 | (G(c) >> 2) << 5 | B(c) >> 3
                                               : (R(c) >> 3) << 10 | (G(c) >> 3) << 5 | B(c) >> 3;
        Put16(row, 2 * x, v);
        break;
      }
      case 24:
        row[3 * x] = static_cast<std::uint8_t>(B(c));
        row[3 * x + 1] = static_cast<std::uint8_t>(G(c));
        row[3 * x + 2] = static_cast<std::uint8_t>(R(c));
        break;
      default:
        // The top byte is always written as 0xFF.
        Put32(row, 4 * x, B(c) | G(c) << 8 | R(c) << 16 | 0xFFu << 24);
        break;
    }
  }
  return row;
}

// Writes only encoded runs as (count, index) pairs of at most 255 pixels, then the end-of-line
// pair 0,0. Only the first width bytes of the padded row are read. Example: indices 5,5,5,2 give
// 3,5,1,2,0,0.
std::vector<std::uint8_t> EncodeRle8Row(const std::vector<std::uint8_t>& indices, int width) {
  std::vector<std::uint8_t> out;
  int x = 0;
  while (x < width) {
    int n = 1;
    while (x + n < width && n < 255 && indices[x + n] == indices[x]) ++n;
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(indices[x]);
    x += n;
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const BmpImage& img, const BmpOptions& o) {
  std::vector<std::uint32_t> palette;
  if (o.bitCount <= 8) {
    for (std::uint32_t c : img.pixels) {
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
    // Zero entries pad the table to a full 2^bitCount, so an 8-bit file always carries 256
    // entries.
    palette.resize(std::size_t{1} << o.bitCount, 0);
  }
  const std::uint32_t headerSize = o.coreHeader ? 12 : 40;
  const std::size_t entry = o.coreHeader ? 3 : 4;
  const std::size_t masks = o.bitfields565 ? 12 : 0;
  // Example: an 8-bit file with an info header has pixel data starting at 14 + 40 + 0 + 256 * 4 =
  // 1078.
  const std::size_t offBits = 14 + headerSize + masks + palette.size() * entry;

  std::vector<std::uint8_t> data;
  for (int i = 0; i < img.height; ++i) {
    // A bottom-up file stores the image's last row first.
    const int y = o.topDown ? i : img.height - 1 - i;
    std::vector<std::uint8_t> row = EncodeRow(img, y, o, palette);
    if (o.rle8) row = EncodeRle8Row(row, img.width);
    data.insert(data.end(), row.begin(), row.end());
  }
  // The pair 0,1 marks the end of the RLE8 bitmap, after the last row's 0,0.
  if (o.rle8) {
    data.push_back(0);
    data.push_back(1);
  }

  std::vector<std::uint8_t> b(offBits, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(offBits + data.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offBits));
  Put32(b, 14, headerSize);
  if (o.coreHeader) {
    Put16(b, 18, static_cast<std::uint32_t>(img.width));
    Put16(b, 20, static_cast<std::uint32_t>(img.height));
    Put16(b, 22, 1);
    Put16(b, 24, static_cast<std::uint32_t>(o.bitCount));
  } else {
    Put32(b, 18, static_cast<std::uint32_t>(img.width));
    // A negative height marks a top-down image; the core header's fields carry no such sign.
    Put32(b, 22, static_cast<std::uint32_t>(o.topDown ? -img.height : img.height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(o.bitCount));
    // Compression is 1 for RLE8, 3 for bit fields and 0 otherwise.
    Put32(b, 30, o.rle8 ? 1 : (o.bitfields565 ? 3 : 0));
    Put32(b, 34, static_cast<std::uint32_t>(data.size()));
  }
  if (o.bitfields565) {
    // The masks begin at 54, which is 14 + 40, directly after the info header.
    Put32(b, 54, 0xF800);
    Put32(b, 58, 0x07E0);
    Put32(b, 62, 0x001F);
  }
  const std::size_t tableAt = 14 + headerSize + masks;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    b[tableAt + i * entry] = static_cast<std::uint8_t>(B(palette[i]));
    b[tableAt + i * entry + 1] = static_cast<std::uint8_t>(G(palette[i]));
    b[tableAt + i * entry + 2] = static_cast<std::uint8_t>(R(palette[i]));
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Returns the stream's state after the write, so a failure to open or to write yields false.
bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace qv::test
