// libFuzzer target of the Windows bitmap reader: any bytes as a picture and as a mask.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "skin/dib_decoder.h"
#include "skin/picture_limits.h"
#include "skin/skin_image.h"
#include "support/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (const auto dib = qv::Dib::Decode(bytes)) {
    if (!qv::PictureSizeAllowed(dib->Width(), dib->Height())) __builtin_trap();
    const qv::Bitmap b = dib->ToBitmap();
    std::uint32_t sum = 0;
    for (int y = 0; y < dib->Height(); ++y) sum += dib->Value(dib->Row(y), dib->Width() - 1);
    if (b.Width() != dib->Width() || sum == 0xFFFFFFFFu) __builtin_trap();
  }
  // The mask reader goes through its own file and depth checks.
  const auto folder = qv::test::FreshFolder("bmp");
  qv::test::WriteFuzzFile(folder / "m.bmp", qv::test::AsText(data, size));
  if (const auto region = qv::MaskRegion(folder / "m.bmp", 0xFFFFFF)) {
    for (const auto& rect : region->rects) {
      if (rect.left < 0 || rect.right > region->bounds.right || rect.left >= rect.right) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
