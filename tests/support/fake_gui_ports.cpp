/*
 * Implements the box text renderer, whose three methods share one layout. Lines breaks the text.
 * Measure sizes the lines it returns. Draw records the call, places the measured box by the
 * alignment flags, and fills it with the font colour, clipped to the rectangle and the picture.
 */
#include "support/fake_gui_ports.h"

#include <algorithm>

namespace qv::test {

std::vector<std::u16string> BoxTextRenderer::Lines(const PixelRect& rect, std::u16string_view text,
                                                   const TextFont& font, unsigned format) {
  // The character width used for breaking is at least 1, so a zero or negative size still breaks.
  const int cw = std::max(font.sizePt, 1);
  // Without word breaking, or with single-line set, the whole text is one line, however wide.
  if (!(format & kTextWordBreak) || (format & kTextSingleLine)) return {std::u16string(text)};
  std::vector<std::u16string> lines;
  std::u16string line;
  std::size_t at = 0;
  // The test is <= rather than <, so a text ending in a space, or an empty text, still yields a
  // final word. An empty text gives one empty line. Two spaces in a row give an empty word, which
  // keeps its joining space.
  while (at <= text.size()) {
    std::size_t end = text.find(u' ', at);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string word(text.substr(at, end - at));
    const std::u16string joined = line.empty() ? word : line + u' ' + word;
    // A word is moved down only when the line already holds something, so one overlong word stays
    // alone on its own line. For "ab cd ef" at width 20 and size 5, "ab cd" is 25 wide, and the
    // lines come out as "ab", "cd" and "ef".
    if (!line.empty() && static_cast<int>(joined.size()) * cw > rect.Width()) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    at = end + 1;
  }
  lines.push_back(line);
  return lines;
}

PixelSize BoxTextRenderer::Measure(const PixelRect& rect, std::u16string_view text,
                                   const TextFont& font, unsigned format) {
  ++measures;
  const auto lines = Lines(rect, text, font, format);
  int width = 0;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()) * font.sizePt);
  return {width, static_cast<int>(lines.size()) * 2 * font.sizePt};
}

void BoxTextRenderer::Draw(const PictureView& picture, const PixelRect& rect,
                           std::u16string_view text, const TextFont& font, unsigned format) {
  draws.push_back({rect, std::u16string(text), font, format});
  const PixelSize size = Measure(rect, text, font, format);
  // Draw's own call to Measure is taken back out of the count, so measures counts only calls from
  // the code under test.
  --measures;
  int left = rect.left;
  if (format & kTextAlignCenter) left += (rect.Width() - size.width) / 2;
  // Right alignment overrides centring when both flags are set. Vertical centring applies only to
  // single-line text.
  if (format & kTextAlignRight) left = rect.right - size.width;
  int top = rect.top;
  if ((format & kTextVCenter) && (format & kTextSingleLine))
    top += (rect.Height() - size.height) / 2;
  const int x0 = std::max({left, rect.left, 0});
  const int x1 = std::min({left + size.width, rect.right, picture.width});
  const int y0 = std::max({top, rect.top, 0});
  const int y1 = std::min({top + size.height, rect.bottom, picture.height});
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Three bytes per pixel, taking the colour's bits 16 to 23, 8 to 15 and 0 to 7 in that
      // order.
      std::uint8_t* p = picture.bits + static_cast<std::size_t>(y) * picture.stride + x * 3;
      p[0] = static_cast<std::uint8_t>(font.colour >> 16);
      p[1] = static_cast<std::uint8_t>(font.colour >> 8);
      p[2] = static_cast<std::uint8_t>(font.colour);
    }
  }
}

}  // namespace qv::test
