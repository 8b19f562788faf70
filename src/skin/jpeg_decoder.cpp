#include "skin/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

#include "skin/picture_limits.h"

namespace qv {
namespace {

// Even the flattest JPEG spends some bits on every 8x8 block; more pixels than this for the
// bytes in the file can only come from a lying header.
constexpr std::uint64_t kMaxPixelsPerByte = 2048;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's default handler ends the process; ours returns to the decoder's setjmp.
[[noreturn]] void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

// Plain C state only between setjmp and longjmp; the picture lives in the caller's frame.
bool Decode(jpeg_decompress_struct& info, const std::vector<std::uint8_t>& data, Bitmap& out) {
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(info.image_width) * static_cast<std::uint64_t>(info.image_height);
  if (!PictureSizeAllowed(info.image_width, info.image_height)) return false;
  if (pixels > data.size() * kMaxPixelsPerByte) return false;
  info.out_color_space = JCS_EXT_BGR;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  info.do_block_smoothing = TRUE;
  if (!jpeg_start_decompress(&info)) return false;
  out = Bitmap::Unfilled(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.Row(static_cast<int>(info.output_scanline));
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

std::optional<Bitmap> DecodeJpeg(const std::vector<std::uint8_t>& data) {
  if (data.empty()) return std::nullopt;
  Bitmap out;
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  bool ok = false;
  try {
    ok = Decode(info, data, out);
  } catch (const std::bad_alloc&) {
    // The picture counts as absent; libjpeg's state is still released below.
  }
  jpeg_destroy_decompress(&info);
  if (!ok || out.Empty()) return std::nullopt;
  return out;
}

}  // namespace qv
