#pragma once
// Writes Windows bitmap files for fixtures: every depth the loaders read, bottom-up or
// top-down, RLE8, 5-6-5 bit fields and the old core header.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qv::test {

// Colours are 0x00BBGGRR; pixels row-major from the top row.
struct BmpImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  static BmpImage Filled(int width, int height, std::uint32_t colour) {
    return {width, height,
            std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour)};
  }
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct BmpOptions {
  int bitCount = 24;  // 1, 4, 8, 16, 24, 32
  bool topDown = false;
  bool rle8 = false;          // bitCount 8 only
  bool bitfields565 = false;  // bitCount 16 only; otherwise 16 bits are 5-5-5
  bool coreHeader = false;    // 12-byte header, 3-byte palette entries
};

// Palette depths take the image's distinct colours in order of appearance.
[[nodiscard]] std::vector<std::uint8_t> EncodeBmp(const BmpImage& image,
                                                  const BmpOptions& options = {});

[[nodiscard]] bool WriteBytes(const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& bytes);

}  // namespace qv::test
