#include "skin/jpeg_decoder.h"

#include <algorithm>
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

// Rows and columns decoded beyond a region on every side, so that smoothing across block and
// sampling edges gives its pixels exactly as a whole decode does.
constexpr int kRegionMargin = 16;

bool ReadHeader(jpeg_decompress_struct& info, const std::vector<std::uint8_t>& data) {
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(info.image_width) * static_cast<std::uint64_t>(info.image_height);
  if (!PictureSizeAllowed(info.image_width, info.image_height)) return false;
  return pixels <= data.size() * kMaxPixelsPerByte;
}

void SetQuality(jpeg_decompress_struct& info) {
  info.out_color_space = JCS_EXT_BGR;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  info.do_block_smoothing = TRUE;
}

bool DecodeRegion(jpeg_decompress_struct& info, const std::vector<std::uint8_t>& data,
                  PixelRect rect, Bitmap& out) {
  if (!ReadHeader(info, data)) return false;
  rect = Intersect(rect,
                   {0, 0, static_cast<int>(info.image_width), static_cast<int>(info.image_height)});
  if (rect.Empty()) return false;
  SetQuality(info);
  if (!jpeg_start_decompress(&info)) return false;
  const int left = std::max(0, rect.left - kRegionMargin);
  const int right = std::min(static_cast<int>(info.output_width), rect.right + kRegionMargin);
  const int top = std::max(0, rect.top - kRegionMargin);
  JDIMENSION x = static_cast<JDIMENSION>(left);
  JDIMENSION width = static_cast<JDIMENSION>(right - left);
  jpeg_crop_scanline(&info, &x, &width);  // widened to whole blocks
  if (top > 0 &&
      jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(top)) != static_cast<JDIMENSION>(top)) {
    return false;
  }
  out = Bitmap::Unfilled(rect.Width(), rect.Height());
  // From libjpeg's own pool: a longjmp out of here must leave nothing to destroy.
  JSAMPARRAY row =
      (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 3, 1);
  const std::size_t from = static_cast<std::size_t>(rect.left - static_cast<int>(x)) * 3;
  while (static_cast<int>(info.output_scanline) < rect.bottom) {
    const int y = static_cast<int>(info.output_scanline);
    if (jpeg_read_scanlines(&info, row, 1) != 1) return false;
    if (y >= rect.top) std::copy_n(row[0] + from, rect.Width() * 3, out.Row(y - rect.top));
  }
  jpeg_abort_decompress(&info);
  return true;
}

// Plain C state only between setjmp and longjmp; the picture lives in the caller's frame.
bool Decode(jpeg_decompress_struct& info, const std::vector<std::uint8_t>& data, Bitmap& out) {
  if (!ReadHeader(info, data)) return false;
  SetQuality(info);
  if (!jpeg_start_decompress(&info)) return false;
  out = Bitmap::Unfilled(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.Row(static_cast<int>(info.output_scanline));
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&info);
  return true;
}

// Runs `step` with libjpeg's errors and a lack of memory turned into false.
template <typename Step>
bool WithDecompressor(Step step) {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  bool ok = false;
  try {
    ok = step(info);
  } catch (const std::bad_alloc&) {
    // The picture counts as absent; libjpeg's state is still released below.
  }
  jpeg_destroy_decompress(&info);
  return ok;
}

}  // namespace

std::optional<PixelSize> JpegSize(const std::vector<std::uint8_t>& data) {
  if (data.empty()) return std::nullopt;
  PixelSize size;
  const bool ok = WithDecompressor([&](jpeg_decompress_struct& info) {
    if (!ReadHeader(info, data)) return false;
    size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
    return true;
  });
  if (!ok || size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

std::optional<Bitmap> DecodeJpegRegion(const std::vector<std::uint8_t>& data,
                                       const PixelRect& rect) {
  if (data.empty()) return std::nullopt;
  Bitmap out;
  const bool ok = WithDecompressor(
      [&](jpeg_decompress_struct& info) { return DecodeRegion(info, data, rect, out); });
  if (!ok || out.Empty()) return std::nullopt;
  return out;
}

std::optional<Bitmap> DecodeJpeg(const std::vector<std::uint8_t>& data) {
  if (data.empty()) return std::nullopt;
  Bitmap out;
  const bool ok =
      WithDecompressor([&](jpeg_decompress_struct& info) { return Decode(info, data, out); });
  if (!ok || out.Empty()) return std::nullopt;
  return out;
}

}  // namespace qv
