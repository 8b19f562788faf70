#pragma once
// Draws and measures text in 24-bit pictures, with the layout rules of the Windows DrawText
// call that skins were designed for.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pixel_types.h"

namespace qv {

enum FontStyleFlag : unsigned {
  kFontBold = 1u << 0,
  kFontItalic = 1u << 1,
  kFontUnderline = 1u << 2,
  kFontStrikeOut = 1u << 3,
};

struct TextFont {
  std::string name;
  int charset = 1;  // DEFAULT_CHARSET
  int sizePt = 8;
  unsigned style = 0;        // FontStyleFlag bits
  std::uint32_t colour = 0;  // 0x00BBGGRR
};

// Horizontal alignment is one of the three Align values; the rest are flags.
enum TextFormatFlag : unsigned {
  kTextAlignLeft = 0,
  kTextAlignCenter = 1u << 0,
  kTextAlignRight = 1u << 1,
  kTextVCenter = 1u << 2,      // single line only
  kTextWordBreak = 1u << 3,    // break lines between words to fit the width
  kTextSingleLine = 1u << 4,   // one line; kTextWordBreak is then ignored
  kTextEndEllipsis = 1u << 5,  // a line too long for the width ends in "..."
  kTextNoPrefix = 1u << 6,     // '&' is an ordinary character
};

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;

  // Draws with a transparent background, clipped to `rect` and to the picture.
  virtual void Draw(const PictureView& picture, const PixelRect& rect, std::u16string_view text,
                    const TextFont& font, unsigned format) = 0;

  // The size the text takes when laid out in `rect` with `format`: with kTextWordBreak lines
  // break at the rectangle's width; otherwise the width is that of the longest line.
  [[nodiscard]] virtual PixelSize Measure(const PixelRect& rect, std::u16string_view text,
                                          const TextFont& font, unsigned format) = 0;
  // The same for text drawn on a picture of `scale` pixels to a coordinate, still in
  // coordinates: a renderer whose glyphs do not grow in step with the scale (hinted at each
  // size) measures with the font it will draw with there.
  [[nodiscard]] virtual PixelSize MeasureAt(const PixelRect& rect, std::u16string_view text,
                                            const TextFont& font, unsigned format, double scale) {
    (void)scale;
    return Measure(rect, text, font, format);
  }
};

}  // namespace qv
