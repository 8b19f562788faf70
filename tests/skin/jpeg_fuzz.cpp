// libFuzzer target of the JPEG reader: any bytes decode to a picture within the size limits or
// to none.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "skin/jpeg_decoder.h"
#include "skin/picture_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  if (const auto picture = qv::DecodeJpeg(bytes)) {
    if (!qv::PictureSizeAllowed(picture->Width(), picture->Height())) __builtin_trap();
    (void)picture->Pixel(picture->Width() - 1, picture->Height() - 1);
  }
  return 0;
}
