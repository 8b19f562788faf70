/*
 * Reads skin pictures from disk. LoadSkinImage chooses the JPEG decoder by the file-name ending
 * and the bitmap decoder otherwise. OpenJpegSource keeps a JPEG's bytes so that rectangles are
 * decoded only when asked. MaskRegion turns a mask bitmap into rows of runs of non-key pixels. All
 * three first read the whole file through ReadFile, and they answer none or nullptr when memory
 * runs out. KeyTest compares stored pixel values with the key in the bitmap's own format, so only
 * 8-bit pixels are looked up as colours.
 */
#include "skin/skin_image.h"

#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "skin/dib_decoder.h"
#include "skin/jpeg_decoder.h"

namespace qv {
namespace {

// None for anything that is not a regular file, whose size cannot be read, or that yields fewer
// bytes than its size. The file is read in one call.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  return bytes;
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Swaps the low and high colour bytes so the key matches stored 24/32-bit values; for example,
// 0x123456 becomes 0x563412.
std::uint32_t SwapRedBlue(Colour c) {
  return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

// Packs to 5-6-5 by dropping the low bits; for example, white 0xFFFFFF gives 31<<11 | 63<<5 | 31 =
// 0xFFFF.
std::uint32_t Pack565(Colour c) {
  const std::uint32_t r = c & 0xFFu;
  const std::uint32_t g = c >> 8 & 0xFFu;
  const std::uint32_t b = c >> 16 & 0xFFu;
  return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

// Whether a stored pixel value is the key colour, in the file's own pixel format.
class KeyTest {
 public:
  KeyTest(const Dib& dib, Colour key) : dib_(dib), key_(key & 0xFFFFFFu) {
    if (dib.BitCount() == 16) packed_ = Pack565(key);
    if (dib.BitCount() >= 24) packed_ = SwapRedBlue(key_);
  }
  // At 8 bits the value is a palette index, so its colour is compared; the other depths compare
  // against the packed key made in the constructor.
  [[nodiscard]] bool IsKey(std::uint32_t value) const {
    switch (dib_.BitCount()) {
      case 8:
        return (dib_.ColourOf(value) & 0xFFFFFFu) == key_;
      case 32:
        return (value & 0xFFFFFFu) == packed_;  // the fourth byte is no colour
      default:
        return value == packed_;
    }
  }

 private:
  const Dib& dib_;
  Colour key_;
  std::uint32_t packed_ = 0;
};

bool IsJpegName(const std::string& name) {
  return EndsWith(name, ".jpg") || EndsWith(name, ".jpeg");
}

class JpegSource final : public PictureSource {
 public:
  JpegSource(std::vector<std::uint8_t> bytes, PixelSize size)
      : bytes_(std::move(bytes)), size_(size) {}
  PixelSize Size() const override { return size_; }
  std::optional<Bitmap> Region(const PixelRect& rect) const override {
    return DecodeJpegRegion(bytes_, rect);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  PixelSize size_;
};

}  // namespace

// Only the header is read here (JpegSize); pixels are decoded later, per rectangle, by Region.
std::shared_ptr<const PictureSource> OpenJpegSource(const std::filesystem::path& path) try {
  if (!IsJpegName(path.filename().string())) return nullptr;
  auto bytes = ReadFile(path);
  if (!bytes) return nullptr;
  const auto size = JpegSize(*bytes);
  if (!size) return nullptr;
  return std::make_shared<JpegSource>(std::move(*bytes), *size);
} catch (const std::bad_alloc&) {
  return nullptr;
}

std::optional<Bitmap> LoadSkinImage(const std::filesystem::path& path) try {
  const std::string name = path.filename().string();
  if (name.empty()) return std::nullopt;
  auto bytes = ReadFile(path);
  if (!bytes) return std::nullopt;
  std::optional<Bitmap> picture;
  if (IsJpegName(name)) {
    picture = DecodeJpeg(*bytes);
  } else if (auto dib = Dib::Decode(std::move(*bytes))) {
    picture = dib->ToBitmap();
  }
  // A decoded picture without pixels counts as absent, just like one that failed to decode.
  if (!picture || picture->Empty()) return std::nullopt;
  return picture;
} catch (const std::bad_alloc&) {
  // Memory ran out even within the size limits: the picture counts as absent.
  return std::nullopt;
}

std::optional<WindowRegion> MaskRegion(const std::filesystem::path& path, Colour keyColour) try {
  auto bytes = ReadFile(path);
  if (!bytes) return std::nullopt;
  const auto dib = Dib::Decode(std::move(*bytes));
  if (!dib) return std::nullopt;
  const int depth = dib->BitCount();
  // These are the four depths KeyTest knows how to compare.
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return std::nullopt;

  const KeyTest key(*dib, keyColour);
  WindowRegion region;
  region.bounds = {0, 0, dib->Width(), dib->Height()};
  // Each row alternates between skipping key pixels and gathering non-key pixels into a rectangle
  // one pixel high. For example, the row key,key,A,B,C,key yields {2, y, 5, y+1}.
  for (int y = 0; y < dib->Height(); ++y) {
    const std::uint8_t* row = dib->Row(y);
    int x = 0;
    while (x < dib->Width()) {
      while (x < dib->Width() && key.IsKey(dib->Value(row, x))) ++x;
      const int first = x;
      while (x < dib->Width() && !key.IsKey(dib->Value(row, x))) ++x;
      // When a row ends in key pixels, the last pass gathers nothing, and this check keeps that
      // empty run out.
      if (x > first) region.rects.push_back({first, y, x, y + 1});
    }
  }
  return region;
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

}  // namespace qv
