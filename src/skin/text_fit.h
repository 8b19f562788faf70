#pragma once
// Fitting a control's text to its rectangle. Translations run longer than the texts a skin was
// drawn for: before a line is cut with an ellipsis, or a wrapped text runs out of its
// rectangle, the font is made smaller a point at a time, down to three quarters of its size.

#include <string_view>

#include "platform/pixel_types.h"
#include "platform/text_renderer.h"

namespace qv {

struct TextFit {
  TextFont font;       // the font the text is drawn in
  bool whole = false;  // at that size nothing is elided and nothing leaves the rectangle
  PixelSize size;      // the room the whole text takes in that font
  PixelSize room;      // the rectangle it is given
};

// The smallest size fitting may go down to for a skin's size: three quarters, rounded up.
[[nodiscard]] int SmallestFittedSize(int sizePt);

// `format` is the one the text is drawn with: one line (kTextSingleLine, which is elided when
// too wide) or word-wrapped (kTextWordBreak, whose lines must stay inside `rect`). `scale` is
// that of the picture it is drawn on, where the renderer's glyphs may differ from those at 1.
[[nodiscard]] TextFit FitText(TextRenderer& renderer, const PixelRect& rect,
                              std::u16string_view text, const TextFont& font, unsigned format,
                              double scale = 1.0);

}  // namespace qv
