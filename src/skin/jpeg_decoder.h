#pragma once
// JPEG files decoded with libjpeg at its best quality (accurate integer DCT, fancy
// upsampling) into 24-bit pictures.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"

namespace qv {

// None when the data is not a JPEG that decodes to colour or grey pixels.
[[nodiscard]] std::optional<Bitmap> DecodeJpeg(const std::vector<std::uint8_t>& data);

// The picture's size from its header alone; none when the header does not read or the size is
// not allowed.
[[nodiscard]] std::optional<PixelSize> JpegSize(const std::vector<std::uint8_t>& data);

// Only `rect` of the picture (clipped to it), decoded as DecodeJpeg decodes the whole: rows above
// are skipped and columns beside it cropped, so a control's piece costs a fraction of the
// picture. None when nothing of it decodes.
[[nodiscard]] std::optional<Bitmap> DecodeJpegRegion(const std::vector<std::uint8_t>& data,
                                                     const PixelRect& rect);

}  // namespace qv
