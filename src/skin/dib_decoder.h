#pragma once
// Windows bitmap files (.bmp) decoded into their raw pixel values, so that the picture loader
// can turn them into colours and the mask reader can compare them in the file's own format.
// Nothing in a header is trusted: every size is checked against the bytes the file holds.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "skin/bitmap.h"

namespace qv {

class Dib {
 public:
  // 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, RLE8 or with bit fields.
  [[nodiscard]] static std::optional<Dib> Decode(std::vector<std::uint8_t> file);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // RLE8 pictures count as 8 bits per pixel.
  [[nodiscard]] int BitCount() const { return bitCount_; }

  // Row y counted from the top of the picture.
  [[nodiscard]] const std::uint8_t* Row(int y) const;
  // The pixel as stored: a palette index, a 16- or 32-bit word, or 0x00RRGGBB for 24 bits.
  [[nodiscard]] std::uint32_t Value(const std::uint8_t* row, int x) const;
  [[nodiscard]] Colour ColourOf(std::uint32_t value) const;

  [[nodiscard]] Bitmap ToBitmap() const;

 private:
  struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // mask >> shift
  };
  struct Header;  // what the file and info (or core) headers say, read by explicit offsets
  [[nodiscard]] static Channel MakeChannel(std::uint32_t mask);
  [[nodiscard]] static std::uint32_t Scale(std::uint32_t value, const Channel& c);
  // The steps of Decode, in file order; each checks what it reads against the file's size.
  [[nodiscard]] static std::optional<Header> ReadHeader(const std::vector<std::uint8_t>& file);
  [[nodiscard]] bool ReadChannels(const Header& header);
  [[nodiscard]] bool ReadPalette(const Header& header);
  [[nodiscard]] bool ReadPixels(const Header& header);
  [[nodiscard]] bool DecodeRle8(std::size_t from, std::size_t end);

  std::vector<std::uint8_t> file_;
  std::vector<std::uint8_t> expanded_;  // RLE8 pixels, one byte each, top-down
  std::size_t pixelOffset_ = 0;         // into file_, or 0 into expanded_ when that is in use
  std::size_t stride_ = 0;
  bool topDown_ = false;
  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 0;
  std::array<Colour, 256> palette_{};  // every index has an entry; unused ones are black
  std::array<Channel, 3> channels_{};  // red, green, blue
};

}  // namespace qv
