#pragma once
// The captions as the Linux program draws them: fontconfig's faces through Qt, whose text
// scales with the screen, so one scale tells for all.

#include <vector>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text_renderer.h"

namespace qv::test {

using CaptionFonts = QtFonts;
using CaptionTextRenderer = QtTextRenderer;

inline std::vector<double> CaptionScales() {
  return {1.0};
}

}  // namespace qv::test
