/*
 * Builds Windows bitmap and icon files byte by byte in a std::string and writes each in one go,
 * and streams JPEGs through libjpeg to a stdio file. PutU16 and PutU32 append little-endian
 * fields, and PutInfoHeader emits the 40-byte info header shared by both bitmap writers and by
 * every icon entry. Each writer first converts its input to one fixed pixel format (RGB888 or
 * ARGB32), so rows can be read by byte offset whatever format the caller passed. A writer returns
 * true only when the file opened and every byte reached it.
 */
#include "image_files.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <jpeglib.h>

namespace skingen {
namespace {

// Low byte first, as bitmap and icon fields are stored; 0x1234 becomes the bytes 0x34, 0x12.
void PutU16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Two 16-bit halves, the low half first, give the same little-endian order for 32 bits.
void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// BITMAPINFOHEADER: 40 bytes, no compression.
void PutInfoHeader(std::string& out, int width, int height, int bits, std::uint32_t imageSize,
                   std::uint32_t coloursUsed = 0) {
  // Header size, width, then height; icon entries pass twice the image height here because their
  // colour rows and mask rows are counted together.
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  // One plane, the bit depth, then 0 for uncompressed rows.
  PutU16(out, 1);
  PutU16(out, static_cast<std::uint32_t>(bits));
  PutU32(out, 0);
  PutU32(out, imageSize);
  PutU32(out, 2835);  // 72 dpi, as Windows writes it
  PutU32(out, 2835);
  // The two-colour writer passes 2 here so its palette holds just two entries; the others pass 0
  // and write no palette.
  PutU32(out, coloursUsed);
  PutU32(out, 0);
}

// Truncate keeps no tail of a longer older file; success needs the full byte count written.
bool WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const auto size = static_cast<qint64>(bytes.size());
  return file.write(bytes.data(), size) == size;
}

}  // namespace

bool WriteBmp24(const QImage& image, const QString& path) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  // Rows are padded to a multiple of four bytes: width 5 gives 15 pixel bytes, (15 + 3) & ~3 = 16,
  // so one zero byte per row.
  const int stride = (rgb.width() * 3 + 3) & ~3;
  const auto imageSize = static_cast<std::uint32_t>(stride * rgb.height());
  std::string out;
  out += "BM";
  PutU32(out, 14 + 40 + imageSize);
  PutU32(out, 0);
  // Pixel data starts right after the 14-byte file header and the 40-byte info header, since a
  // 24-bit bitmap has no palette.
  PutU32(out, 14 + 40);
  PutInfoHeader(out, rgb.width(), rgb.height(), 24, imageSize);
  // Last scanline first: a positive height in the header means bottom-up rows.
  for (int y = rgb.height() - 1; y >= 0; --y) {
    const uchar* row = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      // RGB888 holds R, G, B; the bitmap wants B, G, R.
      out.push_back(static_cast<char>(row[x * 3 + 2]));
      out.push_back(static_cast<char>(row[x * 3 + 1]));
      out.push_back(static_cast<char>(row[x * 3]));
    }
    out.append(static_cast<std::size_t>(stride - rgb.width() * 3), '\0');
  }
  return WriteFile(path, out);
}

bool WriteBmp8TwoColour(const QImage& image, QColor ink, QColor paper, const QString& path) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  // One byte per pixel, padded to four: width 10 gives a stride of 12.
  const int stride = (rgb.width() + 3) & ~3;
  const auto imageSize = static_cast<std::uint32_t>(stride * rgb.height());
  // Two palette entries of B, G, R and a zero byte, so pixels start at 14 + 40 + 8 = 62.
  constexpr std::uint32_t kPaletteSize = 2 * 4;
  std::string out;
  out += "BM";
  PutU32(out, 14 + 40 + kPaletteSize + imageSize);
  PutU32(out, 0);
  PutU32(out, 14 + 40 + kPaletteSize);
  // Two colours used: the palette holds only the paper (0) and the ink (1).
  PutInfoHeader(out, rgb.width(), rgb.height(), 8, imageSize, 2);
  // Paper goes first so it is index 0 and ink index 1, matching the bytes written per pixel below.
  for (const QColor& c : {paper, ink}) {
    out.push_back(static_cast<char>(c.blue()));
    out.push_back(static_cast<char>(c.green()));
    out.push_back(static_cast<char>(c.red()));
    out.push_back('\0');
  }
  // Alpha is masked off on both sides so only RGB is compared, and a pixel counts as ink only on
  // an exact match.
  const QRgb inkRgb = ink.rgb() & 0xFFFFFFu;
  for (int y = rgb.height() - 1; y >= 0; --y) {
    const uchar* row = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb pixel = qRgb(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]) & 0xFFFFFFu;
      out.push_back(pixel == inkRgb ? '\1' : '\0');
    }
    out.append(static_cast<std::size_t>(stride - rgb.width()), '\0');
  }
  return WriteFile(path, out);
}

bool WriteJpeg(const QImage& image, const QString& path, int quality) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
  cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Forcing baseline keeps the quantisation tables in the range baseline decoders accept.
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Sampling factors of 1 on all three components turn off chroma subsampling; this must follow
  // jpeg_set_defaults, which sets its own factors.
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  // Optimised Huffman tables make the file smaller without changing any pixel.
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // RGB888 rows are already in the R, G, B order JCS_RGB expects, so each scanline is handed
    // over as it is.
    JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // fclose flushes buffered output, so its result decides success.
  return std::fclose(file) == 0;
}

bool WriteIco(const std::vector<QImage>& images, const QString& path) {
  std::string header;
  std::string body;
  PutU16(header, 0);
  PutU16(header, 1);  // type: icon
  PutU16(header, static_cast<std::uint32_t>(images.size()));
  // Pixel data begins after the 6-byte header and one 16-byte directory entry per image: two
  // images put the first at 38.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const QImage& source : images) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    // The AND mask has one bit per pixel with rows padded to 32 bits: w = 48 gives 2 words, 8
    // bytes.
    const int maskStride = ((w + 31) / 32) * 4;
    std::string entry;
    PutInfoHeader(entry, w, h * 2, 32, static_cast<std::uint32_t>(w * h * 4 + maskStride * h));
    for (int y = h - 1; y >= 0; --y) {
      const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < w; ++x) PutU32(entry, row[x]);  // ARGB32 in memory is B, G, R, A
    }
    for (int y = h - 1; y >= 0; --y) {
      std::string maskRow(static_cast<std::size_t>(maskStride), '\0');
      const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        // Fully transparent pixels set their mask bit, most significant bit first: x = 9 sets 0x40
        // in byte 1.
        if (qAlpha(row[x]) == 0)
          maskRow[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      }
      entry += maskRow;
    }
    // The one-byte size field cannot hold 256, so 0 stands for it.
    header.push_back(static_cast<char>(w >= 256 ? 0 : w));
    header.push_back(static_cast<char>(h >= 256 ? 0 : h));
    header.push_back(0);  // no palette
    header.push_back(0);
    PutU16(header, 1);   // planes
    PutU16(header, 32);  // bits per pixel
    PutU32(header, static_cast<std::uint32_t>(entry.size()));
    PutU32(header, offset);
    // Each entry's data follows the previous one, so the next offset grows by this entry's size.
    offset += static_cast<std::uint32_t>(entry.size());
    body += entry;
  }
  return WriteFile(path, header + body);
}

}  // namespace skingen
