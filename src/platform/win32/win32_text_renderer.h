#pragma once
// TextRenderer on GDI: the skin's text drawn with DrawTextW, the call the skins were made for.

#include "platform/text_renderer.h"

namespace qv::win32 {

class Win32TextRenderer final : public TextRenderer {
 public:
  void Draw(const PictureView& picture, const PixelRect& rect, std::u16string_view text,
            const TextFont& font, unsigned format) override;
  [[nodiscard]] PixelSize Measure(const PixelRect& rect, std::u16string_view text,
                                  const TextFont& font, unsigned format) override;
  [[nodiscard]] PixelSize MeasureAt(const PixelRect& rect, std::u16string_view text,
                                    const TextFont& font, unsigned format, double scale) override;
};

// DrawTextW's flags for a format of the TextRenderer port.
[[nodiscard]] unsigned DrawTextFlags(unsigned format);

}  // namespace qv::win32
