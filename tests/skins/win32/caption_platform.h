#pragma once
// The captions as the Windows program draws them: GDI with the faces the system has (or
// substitutes), hinted at each DPI, so 100 %, 150 % and 200 % are each checked.

#include <cstdlib>
#include <vector>

#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_text_renderer.h"

namespace qv::test {

using CaptionFonts = win32::Win32Fonts;
using CaptionTextRenderer = win32::Win32TextRenderer;

// The scale the runner names (QV_TEST_CAPTION_SCALE), so that the scales run side by side; all
// three where it names none.
inline std::vector<double> CaptionScales() {
  if (const char* named = std::getenv("QV_TEST_CAPTION_SCALE"); named != nullptr && *named != 0) {
    return {std::atof(named)};
  }
  return {1.0, 1.5, 2.0};
}

}  // namespace qv::test
