#include "platform/win32/win32_text_renderer.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_fonts.h"

namespace qv::win32 {
namespace {

// Skins give sizes in points for their 96-DPI coordinates; a picture of a finer scale gets the
// font of that DPI, hinted for its pixels rather than enlarged.
unsigned DpiOf(double scale) {
  return static_cast<unsigned>(std::lround(kBaseDpi * (scale > 0 ? scale : 1.0)));
}

PixelRect ScaledRect(const PixelRect& rect, double scale) {
  if (scale == 1.0) return rect;
  return {ToPixels(rect.left, scale), ToPixels(rect.top, scale), ToPixels(rect.right, scale),
          ToPixels(rect.bottom, scale)};
}

UniqueGdiObject MakeFont(const TextFont& font, unsigned dpi) {
  const std::wstring face = DrawnFace(WideFromUtf8(font.name));
  return UniqueGdiObject(CreateFontW(-FontPixelHeight(font.sizePt > 0 ? font.sizePt : 8, dpi), 0, 0,
                                     0, (font.style & kFontBold) != 0 ? FW_BOLD : FW_NORMAL,
                                     (font.style & kFontItalic) != 0 ? TRUE : FALSE,
                                     (font.style & kFontUnderline) != 0 ? TRUE : FALSE,
                                     (font.style & kFontStrikeOut) != 0 ? TRUE : FALSE,
                                     static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

// A memory DC with the font selected; undone when it goes.
class FontDc {
 public:
  FontDc(const TextFont& font, unsigned dpi)
      : dc_(CreateCompatibleDC(nullptr)), font_(MakeFont(font, dpi)) {
    if (dc_ != nullptr && font_.Valid()) old_ = SelectObject(dc_, font_.As<HFONT>());
  }
  ~FontDc() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  FontDc(const FontDc&) = delete;
  FontDc& operator=(const FontDc&) = delete;
  [[nodiscard]] HDC Dc() const { return old_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_;
  UniqueGdiObject font_;
  HGDIOBJ old_ = nullptr;
};

std::wstring Wide(std::u16string_view text) {
  return {text.begin(), text.end()};
}

// Copies rows between the picture and a DIB section of the same format.
void CopyRows(const PictureView& picture, const PixelRect& area, std::uint8_t* dib, int dibStride,
              bool intoPicture) {
  const auto bytes = static_cast<std::size_t>(area.Width()) * 3;
  for (int y = 0; y < area.Height(); ++y) {
    std::uint8_t* pictureRow =
        picture.bits + static_cast<std::ptrdiff_t>(area.top + y) * picture.stride + area.left * 3;
    std::uint8_t* dibRow = dib + static_cast<std::ptrdiff_t>(y) * dibStride;
    if (intoPicture) {
      std::memcpy(pictureRow, dibRow, bytes);
    } else {
      std::memcpy(dibRow, pictureRow, bytes);
    }
  }
}

}  // namespace

unsigned DrawTextFlags(unsigned format) {
  unsigned flags = 0;
  if ((format & kTextAlignCenter) != 0) flags |= DT_CENTER;
  if ((format & kTextAlignRight) != 0) flags |= DT_RIGHT;
  if ((format & kTextSingleLine) != 0) {
    flags |= DT_SINGLELINE;
    if ((format & kTextVCenter) != 0) flags |= DT_VCENTER;
  } else if ((format & kTextWordBreak) != 0) {
    flags |= DT_WORDBREAK;
  }
  if ((format & kTextEndEllipsis) != 0) flags |= DT_END_ELLIPSIS;
  if ((format & kTextNoPrefix) != 0) flags |= DT_NOPREFIX;
  return flags;
}

void Win32TextRenderer::Draw(const PictureView& picture, const PixelRect& placed,
                             std::u16string_view text, const TextFont& font, unsigned format) {
  // Placed in the picture's coordinates, drawn in its pixels.
  const PixelRect rect = ScaledRect(placed, picture.scale);
  // GDI draws into its own bitmaps only: the covered part goes through a DIB section.
  const PixelRect area{.left = std::max(rect.left, 0),
                       .top = std::max(rect.top, 0),
                       .right = std::min(rect.right, picture.width),
                       .bottom = std::min(rect.bottom, picture.height)};
  if (area.Empty() || picture.bits == nullptr || text.empty()) return;
  FontDc dc(font, DpiOf(picture.scale));
  if (dc.Dc() == nullptr) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = area.Width();
  info.bmiHeader.biHeight = -area.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueGdiObject bitmap(CreateDIBSection(dc.Dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.Valid()) return;
  const int dibStride = (area.Width() * 3 + 3) & ~3;
  CopyRows(picture, area, static_cast<std::uint8_t*>(bits), dibStride, false);
  HGDIOBJ old = SelectObject(dc.Dc(), bitmap.As<HBITMAP>());
  SetBkMode(dc.Dc(), TRANSPARENT);
  SetTextColor(dc.Dc(), font.colour & 0x00FFFFFFu);
  // The layout rectangle is the caller's; the DIB only covers its visible part.
  RECT layout{rect.left - area.left, rect.top - area.top, rect.right - area.left,
              rect.bottom - area.top};
  std::wstring wide = Wide(text);
  DrawTextW(dc.Dc(), wide.data(), static_cast<int>(wide.size()), &layout, DrawTextFlags(format));
  GdiFlush();
  CopyRows(picture, area, static_cast<std::uint8_t*>(bits), dibStride, true);
  SelectObject(dc.Dc(), old);
}

PixelSize Win32TextRenderer::Measure(const PixelRect& rect, std::u16string_view text,
                                     const TextFont& font, unsigned format) {
  return MeasureAt(rect, text, font, format, 1.0);
}

PixelSize Win32TextRenderer::MeasureAt(const PixelRect& placed, std::u16string_view text,
                                       const TextFont& font, unsigned format, double scale) {
  // Hinted GDI glyphs do not grow in step with the DPI: measured with the font that draws.
  FontDc dc(font, DpiOf(scale));
  if (dc.Dc() == nullptr) return {};
  const PixelRect rect = ScaledRect(placed, scale);
  RECT layout{rect.left, rect.top, rect.right, rect.bottom};
  std::wstring wide = Wide(text);
  const unsigned flags =
      (DrawTextFlags(format) & ~static_cast<unsigned>(DT_END_ELLIPSIS)) | DT_CALCRECT;
  DrawTextW(dc.Dc(), wide.data(), static_cast<int>(wide.size()), &layout, flags);
  if (scale == 1.0)
    return {.width = layout.right - layout.left, .height = layout.bottom - layout.top};
  // Rounded up: a text that needs part of a coordinate needs all of it.
  return {.width = static_cast<int>(std::ceil((layout.right - layout.left) / scale - 1e-9)),
          .height = static_cast<int>(std::ceil((layout.bottom - layout.top) / scale - 1e-9))};
}

}  // namespace qv::win32
