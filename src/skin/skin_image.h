#pragma once
// Reading the skin's pictures: Windows bitmaps and JPEG files as 24-bit pictures, and the
// window shape from a mask bitmap.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"
#include "skin/cut_picture.h"

namespace qv {

// A name ending in ".jpg" or ".jpeg" (lower case) is read as JPEG, anything else as a
// Windows bitmap. None for an empty name, a missing file, a file that cannot be decoded or
// a picture without pixels.
[[nodiscard]] std::optional<Bitmap> LoadSkinImage(const std::filesystem::path& path);

// A JPEG state picture read where it is needed: the file's bytes are kept and rectangles are
// decoded from them when asked. None for a name LoadSkinImage would not read as JPEG, a missing
// file or a header that does not read.
[[nodiscard]] std::shared_ptr<const PictureSource> OpenJpegSource(
    const std::filesystem::path& path);

// The shape of a mask bitmap of 8, 16, 24 or 32 bits per pixel: every pixel that is not the
// key colour, as rows of runs. None when the file cannot be read or has another depth.
[[nodiscard]] std::optional<WindowRegion> MaskRegion(const std::filesystem::path& path,
                                                     Colour keyColour);

}  // namespace qv
