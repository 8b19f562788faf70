#pragma once
// The largest picture a skin may hold. A skin's pictures are window-sized; a header that
// declares more asks for memory no skin needs (a JPEG's 65500 x 65500 would be ~12 GB), so
// the decoders refuse it before allocating anything. The ratio of pixels to file bytes that
// each decoder checks as well does not catch a large file that is mostly padding.

#include <cstdint>

namespace qv {

inline constexpr std::uint64_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{64} << 20;

[[nodiscard]] constexpr bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

}  // namespace qv
