#pragma once
// JPEG files decoded with libjpeg at its best quality (accurate integer DCT, fancy
// upsampling) into 24-bit pictures.

#include <cstdint>
#include <optional>
#include <vector>

#include "skin/bitmap.h"

namespace qv {

// None when the data is not a JPEG that decodes to colour or grey pixels.
[[nodiscard]] std::optional<Bitmap> DecodeJpeg(const std::vector<std::uint8_t>& data);

}  // namespace qv
