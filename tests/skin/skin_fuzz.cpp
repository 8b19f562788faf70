// libFuzzer target for the skin's readers of outside input: bitmap files, JPEG files and
// description files. Every input goes through all three.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/ini_file.h"
#include "skin/dib_decoder.h"
#include "skin/jpeg_decoder.h"
#include "skin/skin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (const auto dib = qv::Dib::Decode(bytes)) {
    const qv::Bitmap b = dib->ToBitmap();
    std::uint32_t sum = 0;
    // Reading the last value of every row makes each row of a decoded DIB be reached at its end.
    for (int y = 0; y < dib->Height(); ++y) sum += dib->Value(dib->Row(y), dib->Width() - 1);
    if (b.Width() != dib->Width() || sum == 0xFFFFFFFFu) __builtin_trap();
  }
  (void)qv::DecodeJpeg(bytes);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qv::IniFile ini = qv::IniFile::Parse(text);
  // Controls are built over a fixed 16x16 picture, so the fuzzed rectangles can lie partly or
  // wholly outside it.
  const qv::Bitmap normal(16, 16);
  for (const std::string& key : ini.Keys("BUTTONPOS")) {
    const qv::ButtonPosEntry e = qv::ParseButtonPos(ini.GetString("BUTTONPOS", key, ""));
    // Keeping every value under 2^30 keeps x + w and y + h under 2^31, so they fit in an int.
    if (e.w > 0 && e.h > 0 && e.x < 1 << 30 && e.y < 1 << 30 && e.w < 1 << 30 && e.h < 1 << 30) {
      (void)qv::ControlFromEntry(e, normal);
    }
  }
  return 0;
}
