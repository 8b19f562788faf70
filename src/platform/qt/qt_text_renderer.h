#pragma once
// Text in the skin's 24-bit pictures, drawn with QPainter on a QImage that wraps the picture.

#include "platform/text_renderer.h"

namespace qv {

class QtTextRenderer final : public TextRenderer {
 public:
  void Draw(const PictureView& picture, const PixelRect& rect, std::u16string_view text,
            const TextFont& font, unsigned format) override;
  [[nodiscard]] PixelSize Measure(const PixelRect& rect, std::u16string_view text,
                                  const TextFont& font, unsigned format) override;
};

}  // namespace qv
