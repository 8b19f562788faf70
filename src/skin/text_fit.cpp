// Fitting a control's text by making its font smaller before anything is cut.

#include "skin/text_fit.h"

namespace qv {
namespace {

bool Fits(TextRenderer& renderer, const PixelRect& rect, std::u16string_view text, TextFit& fit,
          unsigned format, double scale) {
  // Measured whole: the ellipsis is what fitting tries to avoid.
  const PixelSize size =
      renderer.MeasureAt(rect, text, fit.font, format & ~kTextEndEllipsis, scale);
  fit.size = size;
  if (size.width > rect.Width()) return false;
  // One line is centred and clipped in its height like the skin's pictures; only wrapped
  // lines can run out of the rectangle downwards.
  const bool wraps = (format & kTextWordBreak) != 0 && (format & kTextSingleLine) == 0;
  return !wraps || size.height <= rect.Height();
}

}  // namespace

int SmallestFittedSize(int sizePt) {
  return (sizePt * 3 + 3) / 4;
}

TextFit FitText(TextRenderer& renderer, const PixelRect& rect, std::u16string_view text,
                const TextFont& font, unsigned format, double scale) {
  TextFit fit{.font = font, .whole = true, .size = {}, .room = {rect.Width(), rect.Height()}};
  if (text.empty()) return fit;
  const int smallest = SmallestFittedSize(font.sizePt);
  for (;;) {
    if (Fits(renderer, rect, text, fit, format, scale)) return fit;
    if (fit.font.sizePt <= smallest) break;
    --fit.font.sizePt;
  }
  fit.whole = false;
  return fit;
}

}  // namespace qv
