#include "skin/dib_decoder.h"

#include <algorithm>
#include <bit>

namespace qv {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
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

std::optional<Dib> Dib::Decode(std::vector<std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size < kFileHeaderSize + kCoreHeaderSize || file[0] != 'B' || file[1] != 'M') {
    return std::nullopt;
  }
  const std::uint32_t offBits = U32(file, 10);
  const std::uint32_t headerSize = U32(file, 14);
  const bool core = headerSize == kCoreHeaderSize;
  if (!core && (headerSize < kInfoHeaderSize || headerSize > size - kFileHeaderSize)) {
    return std::nullopt;
  }

  Dib dib;
  std::int64_t height = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t clrUsed = 0;
  if (core) {
    dib.width_ = U16(file, 18);
    height = U16(file, 20);
    dib.bitCount_ = U16(file, 24);
  } else {
    dib.width_ = static_cast<std::int32_t>(U32(file, 18));
    height = static_cast<std::int32_t>(U32(file, 22));
    dib.bitCount_ = U16(file, 28);
    compression = U32(file, 30);
    clrUsed = U32(file, 46);
  }
  if (dib.width_ <= 0 || height == 0) return std::nullopt;
  dib.topDown_ = height < 0;
  dib.height_ = static_cast<int>(height < 0 ? -height : height);

  const int bpp = dib.bitCount_;
  const bool validDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  const bool validCompression = compression == kBiRgb ||
                                (compression == kBiRle8 && bpp == 8 && !dib.topDown_) ||
                                (compression == kBiBitfields && (bpp == 16 || bpp == 32));
  if (!validDepth || !validCompression) return std::nullopt;

  std::size_t tableAt = kFileHeaderSize + headerSize;
  if (compression == kBiBitfields) {
    // Version 2 and later headers hold the masks; an info header is followed by them.
    const std::size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
    if (masksAt + 12 > size) return std::nullopt;
    for (int i = 0; i < 3; ++i) dib.channels_[i] = MakeChannel(U32(file, masksAt + 4 * i));
    if (headerSize == kInfoHeaderSize) tableAt += 12;
  } else if (bpp == 16) {
    dib.channels_ = {MakeChannel(0x7C00), MakeChannel(0x03E0), MakeChannel(0x001F)};
  } else if (bpp == 32) {
    dib.channels_ = {MakeChannel(0xFF0000), MakeChannel(0x00FF00), MakeChannel(0x0000FF)};
  }

  if (bpp <= 8) {
    const std::size_t entrySize = core ? 3 : 4;
    std::size_t count = std::size_t{1} << bpp;
    if (!core && clrUsed != 0 && clrUsed < count) count = clrUsed;
    if (tableAt + count * entrySize > size) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = tableAt + i * entrySize;
      dib.palette_[i] = Rgb(file[at + 2], file[at + 1], file[at]);
    }
  }

  if (offBits >= size) return std::nullopt;
  const std::uint64_t stride = (static_cast<std::uint64_t>(dib.width_) * bpp + 31) / 32 * 4;
  if (compression == kBiRle8) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(dib.width_) * dib.height_;
    if (pixels > (size - offBits) * kRlePixelsPerByte) return std::nullopt;
    dib.file_ = std::move(file);
    if (!dib.DecodeRle8(offBits, size)) return std::nullopt;
    return dib;
  }
  if (stride > (size - offBits) / static_cast<std::uint64_t>(dib.height_)) return std::nullopt;
  dib.stride_ = static_cast<std::size_t>(stride);
  dib.pixelOffset_ = offBits;
  dib.file_ = std::move(file);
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
