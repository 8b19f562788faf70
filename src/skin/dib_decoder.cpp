#include "skin/dib_decoder.h"

#include <algorithm>
#include <bit>

#include "skin/picture_limits.h"

namespace qv {
namespace {

// The file header.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelsOffsetAt = 10;  // u32: where the pixels start
// Every info header starts with its own size; the older core header is told by its size alone.
constexpr std::size_t kHeaderSizeAt = kFileHeaderSize;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Core header fields, as offsets into the file.
constexpr std::size_t kCoreWidthAt = kFileHeaderSize + 4;      // u16
constexpr std::size_t kCoreHeightAt = kFileHeaderSize + 6;     // u16
constexpr std::size_t kCoreBitCountAt = kFileHeaderSize + 10;  // u16
// Info header fields (all later versions keep them), as offsets into the file.
constexpr std::size_t kInfoWidthAt = kFileHeaderSize + 4;         // i32
constexpr std::size_t kInfoHeightAt = kFileHeaderSize + 8;        // i32, negative: top-down
constexpr std::size_t kInfoBitCountAt = kFileHeaderSize + 14;     // u16
constexpr std::size_t kInfoCompressionAt = kFileHeaderSize + 16;  // u32
constexpr std::size_t kInfoColoursUsedAt = kFileHeaderSize + 32;  // u32, 0: all of them
// The red, green and blue masks of a bit-field picture follow the 40 bytes of an info header,
// inside the header of version 2 and later.
constexpr std::size_t kMasksAt = kFileHeaderSize + kInfoHeaderSize;
constexpr std::size_t kMasksSize = 12;
constexpr std::size_t kCorePaletteEntrySize = 3;  // blue, green, red
constexpr std::size_t kInfoPaletteEntrySize = 4;  // blue, green, red, unused
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiBitfields = 3;
// An RLE8 run of two bytes paints at most 255 pixels; a picture larger than this for its data
// can only come from a lying header.
constexpr std::uint64_t kRlePixelsPerByte = 256;

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

Colour Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | g << 8 | b << 16;
}

}  // namespace

Dib::Channel Dib::MakeChannel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  c.max = mask >> c.shift;
  return c;
}

std::uint32_t Dib::Scale(std::uint32_t value, const Channel& c) {
  if (c.max == 0) return 0;
  const std::uint64_t v = (value & c.mask) >> c.shift;
  return static_cast<std::uint32_t>((v * 255 + c.max / 2) / c.max);
}

struct Dib::Header {
  std::uint32_t pixelsAt = 0;
  std::uint32_t size = 0;
  bool core = false;
  std::int32_t width = 0;
  std::int64_t height = 0;  // negative for a top-down picture
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t coloursUsed = 0;

  [[nodiscard]] bool Valid() const {
    const int b = bitCount;
    const bool depth = b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32;
    const bool packing = compression == kBiRgb ||
                         (compression == kBiRle8 && b == 8 && height > 0) ||
                         (compression == kBiBitfields && (b == 16 || b == 32));
    const std::int64_t rows = height < 0 ? -height : height;
    return width > 0 && rows > 0 && depth && packing &&
           PictureSizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(rows));
  }
};

std::optional<Dib::Header> Dib::ReadHeader(const std::vector<std::uint8_t>& file) {
  const std::size_t size = file.size();
  if (size < kFileHeaderSize + kCoreHeaderSize || file[0] != 'B' || file[1] != 'M') {
    return std::nullopt;
  }
  Header h;
  h.pixelsAt = U32(file, kPixelsOffsetAt);
  h.size = U32(file, kHeaderSizeAt);
  h.core = h.size == kCoreHeaderSize;
  if (h.core) {
    h.width = U16(file, kCoreWidthAt);
    h.height = U16(file, kCoreHeightAt);
    h.bitCount = U16(file, kCoreBitCountAt);
  } else {
    if (h.size < kInfoHeaderSize || h.size > size - kFileHeaderSize) return std::nullopt;
    h.width = static_cast<std::int32_t>(U32(file, kInfoWidthAt));
    h.height = static_cast<std::int32_t>(U32(file, kInfoHeightAt));
    h.bitCount = U16(file, kInfoBitCountAt);
    h.compression = U32(file, kInfoCompressionAt);
    h.coloursUsed = U32(file, kInfoColoursUsedAt);
  }
  if (!h.Valid()) return std::nullopt;
  return h;
}

// How stored pixel words of 16 and 32 bits split into red, green and blue.
bool Dib::ReadChannels(const Header& h) {
  if (h.compression == kBiBitfields) {
    if (kMasksAt + kMasksSize > file_.size()) return false;
    for (std::size_t i = 0; i < 3; ++i) channels_[i] = MakeChannel(U32(file_, kMasksAt + 4 * i));
  } else if (bitCount_ == 16) {
    channels_ = {MakeChannel(0x7C00), MakeChannel(0x03E0), MakeChannel(0x001F)};
  } else if (bitCount_ == 32) {
    channels_ = {MakeChannel(0xFF0000), MakeChannel(0x00FF00), MakeChannel(0x0000FF)};
  }
  return true;
}

bool Dib::ReadPalette(const Header& h) {
  if (bitCount_ > 8) return true;
  std::size_t tableAt = kFileHeaderSize + h.size;
  // Masks that an info header does not hold itself stand between it and the palette.
  if (h.compression == kBiBitfields && h.size == kInfoHeaderSize) tableAt += kMasksSize;
  const std::size_t entrySize = h.core ? kCorePaletteEntrySize : kInfoPaletteEntrySize;
  std::size_t count = std::size_t{1} << bitCount_;
  if (!h.core && h.coloursUsed != 0 && h.coloursUsed < count) count = h.coloursUsed;
  if (tableAt + count * entrySize > file_.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = tableAt + i * entrySize;
    palette_[i] = Rgb(file_[at + 2], file_[at + 1], file_[at]);
  }
  return true;
}

bool Dib::ReadPixels(const Header& h) {
  const std::size_t size = file_.size();
  if (h.pixelsAt >= size) return false;
  const std::uint64_t available = size - h.pixelsAt;
  if (h.compression == kBiRle8) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(width_) * height_;
    if (pixels > available * kRlePixelsPerByte) return false;
    return DecodeRle8(h.pixelsAt, size);
  }
  const std::uint64_t stride = (static_cast<std::uint64_t>(width_) * bitCount_ + 31) / 32 * 4;
  if (stride > available / static_cast<std::uint64_t>(height_)) return false;
  stride_ = static_cast<std::size_t>(stride);
  pixelOffset_ = h.pixelsAt;
  return true;
}

std::optional<Dib> Dib::Decode(std::vector<std::uint8_t> file) {
  const std::optional<Header> header = ReadHeader(file);
  if (!header) return std::nullopt;
  Dib dib;
  dib.file_ = std::move(file);
  dib.width_ = header->width;
  dib.topDown_ = header->height < 0;
  dib.height_ = static_cast<int>(header->height < 0 ? -header->height : header->height);
  dib.bitCount_ = header->bitCount;
  if (!dib.ReadChannels(*header) || !dib.ReadPalette(*header) || !dib.ReadPixels(*header)) {
    return std::nullopt;
  }
  return dib;
}

bool Dib::DecodeRle8(std::size_t at, std::size_t end) {
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::size_t h = static_cast<std::size_t>(height_);
  expanded_.assign(w * h, 0);
  stride_ = w;
  pixelOffset_ = 0;
  topDown_ = true;  // rows are stored top-down once expanded
  std::size_t x = 0;
  std::size_t row = 0;  // counted from the bottom, as the file counts
  const auto put = [&](std::uint8_t index) {
    if (x < w && row < h) expanded_[(h - 1 - row) * w + x] = index;
    ++x;
  };
  // A stream cut short keeps what it painted, as a stream without end-of-bitmap does.
  while (at + 2 <= end && row < h) {
    const std::uint8_t count = file_[at];
    const std::uint8_t code = file_[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(code);
    } else if (code == 0) {
      x = 0;
      ++row;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (at + 2 > end) break;
      x += file_[at];
      row += file_[at + 1];
      at += 2;
    } else {
      const std::size_t n = code;
      if (at + n > end) break;
      for (std::size_t i = 0; i < n; ++i) put(file_[at + i]);
      at += n + (n & 1);  // absolute runs are padded to a word
    }
  }
  return true;
}

const std::uint8_t* Dib::Row(int y) const {
  const std::size_t fileRow =
      topDown_ ? static_cast<std::size_t>(y) : static_cast<std::size_t>(height_ - 1 - y);
  const std::uint8_t* base = expanded_.empty() ? file_.data() + pixelOffset_ : expanded_.data();
  return base + fileRow * stride_;
}

std::uint32_t Dib::Value(const std::uint8_t* row, int x) const {
  switch (bitCount_) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8:
      return row[x];
    case 16:
      return static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
    case 24:
      return static_cast<std::uint32_t>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    default: {
      const std::uint8_t* p = row + 4 * x;
      return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
             static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
  }
}

Colour Dib::ColourOf(std::uint32_t value) const {
  if (bitCount_ <= 8) return palette_[value & 0xFFu];
  if (bitCount_ == 24) return Rgb(value >> 16 & 0xFFu, value >> 8 & 0xFFu, value & 0xFFu);
  return Rgb(Scale(value, channels_[0]), Scale(value, channels_[1]), Scale(value, channels_[2]));
}

Bitmap Dib::ToBitmap() const {
  Bitmap out = Bitmap::Unfilled(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* src = Row(y);
    std::uint8_t* dst = out.Row(y);
    if (bitCount_ == 24) {
      std::copy(src, src + static_cast<std::size_t>(width_) * 3, dst);
      continue;
    }
    for (int x = 0; x < width_; ++x) {
      const Colour c = ColourOf(Value(src, x));
      dst[3 * x] = static_cast<std::uint8_t>(c >> 16);
      dst[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
      dst[3 * x + 2] = static_cast<std::uint8_t>(c);
    }
  }
  return out;
}

}  // namespace qv
