/*
 * Tests QtTextRenderer's Draw and Measure against 24-bit pictures, and QtFonts' face lookup and
 * private fonts. Each drawing test paints into a fresh white Canvas, takes the bounding box of
 * every non-white pixel and compares it with the target rectangle, the measured size or another
 * drawing. Tolerances of a few pixels leave room for antialiasing and glyph bearings. The font
 * tests rely on the named faces and the Carlito file being present on the machine.
 */
#include "platform/qt/qt_text_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/qt_fonts.h"

namespace qv {
namespace {

// Written into every row's padding bytes; any other value there after drawing means the renderer
// wrote past a row's pixels.
constexpr std::uint8_t kPad = 0xA5;

// A white 24-bit picture whose row padding holds a marker that drawing must not touch.
struct Canvas {
  // Rows are padded to a multiple of 4 bytes: a width of 61 gives 183 pixel bytes and a stride of
  // 184, one padding byte per row. Every pixel byte starts at 0xFF, so the canvas is white.
  Canvas(int w, int h) : width(w), height(h), stride((w * 3 + 3) & ~3), bits(stride * h, 0xFF) {
    for (int y = 0; y < h; ++y) {
      for (int i = w * 3; i < stride; ++i) bits[y * stride + i] = kPad;
    }
  }
  PictureView View() {
    return {.bits = bits.data(), .width = width, .height = height, .stride = stride};
  }
  const std::uint8_t* At(int x, int y) const { return bits.data() + y * stride + x * 3; }
  // Any channel below 0xFF counts as ink, so antialiased glyph edges are included along with solid
  // pixels.
  bool Inked(int x, int y) const {
    const auto* p = At(x, y);
    return p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF;
  }
  // The smallest rectangle holding every inked pixel; empty when none.
  PixelRect Ink() const {
    // The box starts inverted, left at the width and right at 0, so the first inked pixel sets
    // every edge; with no ink it stays inverted, and that is the empty result.
    PixelRect ink{.left = width, .top = height, .right = 0, .bottom = 0};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!Inked(x, y)) continue;
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        // Right and bottom are exclusive, hence the +1.
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
    }
    return ink;
  }
  bool PaddingIntact() const {
    for (int y = 0; y < height; ++y) {
      for (int i = width * 3; i < stride; ++i) {
        if (bits[y * stride + i] != kPad) return false;
      }
    }
    return true;
  }

  int width;
  int height;
  int stride;
  std::vector<std::uint8_t> bits;
};

// The low byte holds red, which is why the solid check below looks for a high byte 2 in the blue,
// green, red pixel layout.
const TextFont kArial12{.name = "Arial", .sizePt = 12, .colour = 0x0000FF};  // red

TEST(QtTextRenderer, draws_in_the_font_colour_only_inside_the_rectangle) {
  Canvas canvas(61, 30);  // 183 bytes of pixels, 184 per row
  const PixelRect rect{.left = 10, .top = 4, .right = 50, .bottom = 26};
  QtTextRenderer renderer;
  // Twelve W's are far wider than the 40-pixel rectangle, so the right-edge check below also tests
  // clipping.
  renderer.Draw(canvas.View(), rect, u"WWWWWWWWWWWW", kArial12, kTextSingleLine | kTextVCenter);

  const PixelRect ink = canvas.Ink();
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left, rect.left);
  EXPECT_GE(ink.top, rect.top);
  EXPECT_LE(ink.right, rect.right);  // the text is wider: clipped
  EXPECT_LE(ink.bottom, rect.bottom);
  EXPECT_TRUE(canvas.PaddingIntact());
  // Somewhere the glyphs are solid red: blue and green gone, red kept.
  bool solid = false;
  for (int y = ink.top; y < ink.bottom; ++y) {
    for (int x = ink.left; x < ink.right; ++x) {
      const auto* p = canvas.At(x, y);
      // Thresholds of 40 and 200 rather than exact values leave room for blending at glyph edges.
      solid = solid || (p[0] < 40 && p[1] < 40 && p[2] > 200);
    }
  }
  EXPECT_TRUE(solid);
}

TEST(QtTextRenderer, measured_size_holds_the_drawn_text) {
  QtTextRenderer renderer;
  const PixelRect wide{.left = 0, .top = 0, .right = 300, .bottom = 40};
  const unsigned format = kTextSingleLine | kTextNoPrefix;
  const PixelSize size = renderer.Measure(wide, u"Polling Rate", kArial12, format);
  Canvas canvas(300, 40);
  renderer.Draw(canvas.View(), wide, u"Polling Rate", kArial12, format);
  const PixelRect ink = canvas.Ink();
  ASSERT_FALSE(ink.Empty());
  // Ink may reach one pixel past the measured width; ending more than four pixels short would mean
  // the measure has too much slack.
  EXPECT_LE(ink.right, size.width + 1);
  EXPECT_GE(ink.right, size.width - 4);  // no large slack either
  EXPECT_LE(ink.bottom, size.height);
  // 12 points at 96 dpi are 16 pixels of em height; a line is a bit taller.
  EXPECT_GE(size.height, 16);
  // The upper bound of 22 allows line spacing above the 16-pixel em without admitting a second
  // line.
  EXPECT_LE(size.height, 22);
}

TEST(QtTextRenderer, word_break_wraps_to_the_width_and_measures_every_line) {
  QtTextRenderer renderer;
  const std::u16string text = u"ARE YOU SURE YOU WANT TO CONTINUE?";
  const PixelRect narrow{.left = 0, .top = 0, .right = 120, .bottom = 200};
  const PixelSize oneLine = renderer.Measure(narrow, text, kArial12, kTextSingleLine);
  // The same text in the same 120-pixel rectangle, measured once kept on one line and once
  // word-broken.
  const PixelSize wrapped = renderer.Measure(narrow, text, kArial12, kTextWordBreak);
  EXPECT_GT(oneLine.width, 120);
  EXPECT_LE(wrapped.width, 120);
  // Wrapped at 120 pixels the text needs at least three lines; the 3-pixel slack allows for
  // rounding of the line height.
  EXPECT_GE(wrapped.height, 3 * oneLine.height - 3);
  // Single line wins over word break.
  EXPECT_EQ(renderer.Measure(narrow, text, kArial12, kTextSingleLine | kTextWordBreak), oneLine);

  Canvas canvas(120, 200);
  renderer.Draw(canvas.View(), narrow, text, kArial12, kTextWordBreak);
  const PixelRect ink = canvas.Ink();
  EXPECT_LE(ink.bottom, wrapped.height);
  // Ink reaching below wrapped.height - oneLine.height proves the last wrapped line was drawn
  // rather than clipped away.
  EXPECT_GT(ink.bottom, wrapped.height - oneLine.height);  // the last line is drawn
}

TEST(QtTextRenderer, end_ellipsis_cuts_only_text_too_wide) {
  QtTextRenderer renderer;
  const PixelRect rect{.left = 0, .top = 0, .right = 60, .bottom = 24};
  // Each call draws into a fresh 80-pixel canvas while the rectangle is only 60 wide, and returns
  // the raw bytes so two drawings can be compared byte for byte.
  const auto draw = [&](std::u16string_view text, unsigned format) {
    Canvas canvas(80, 24);
    renderer.Draw(canvas.View(), rect, text, kArial12, format | kTextSingleLine);
    return canvas.bits;
  };
  // "OK" fits in 60 pixels, so asking for an ellipsis must leave its drawing unchanged.
  EXPECT_EQ(draw(u"OK", kTextEndEllipsis), draw(u"OK", 0));
  const std::u16string longText = u"RESTORE TO DEFAULT";
  EXPECT_NE(draw(longText, kTextEndEllipsis), draw(longText, 0));
  // The cut text is the text up to the dots: its start looks the same.
  const auto cut = draw(longText, kTextEndEllipsis);
  const auto clipped = draw(longText, 0);
  // Same stride formula as Canvas: 80 pixels give 240 bytes, already a multiple of 4.
  const int stride = (80 * 3 + 3) & ~3;
  for (int y = 0; y < 24; ++y) {
    // Only the first 10 pixels (30 bytes) of each row are compared, the part drawn before any cut.
    for (int x = 0; x < 10 * 3; ++x) ASSERT_EQ(cut[y * stride + x], clipped[y * stride + x]);
  }
}

TEST(QtTextRenderer, ampersand_is_a_prefix_unless_no_prefix_is_asked) {
  QtTextRenderer renderer;
  const PixelRect wide{.left = 0, .top = 0, .right = 300, .bottom = 40};
  // With prefixes on, "&&" shows one ampersand and "&L" shows only the L, so the width matches
  // plain "Save & Load" within a pixel; with kTextNoPrefix the same string keeps all three
  // ampersands and is wider.
  const int prefixed = renderer.Measure(wide, u"Save && &Load", kArial12, kTextSingleLine).width;
  const int plain =
      renderer.Measure(wide, u"Save & Load", kArial12, kTextSingleLine | kTextNoPrefix).width;
  const int literal =
      renderer.Measure(wide, u"Save && &Load", kArial12, kTextSingleLine | kTextNoPrefix).width;
  EXPECT_NEAR(prefixed, plain, 1);
  EXPECT_GT(literal, plain);
}

TEST(QtTextRenderer, alignment_and_vertical_centring_place_the_ink) {
  QtTextRenderer renderer;
  const PixelRect rect{.left = 0, .top = 0, .right = 200, .bottom = 60};
  struct Case {
    unsigned align;
    int expectLeftMin;
    int expectLeftMax;
  };
  const PixelSize size = renderer.Measure(rect, u"OK", kArial12, kTextSingleLine);
  // The expected left edge: near 0, near (200 - width) / 2, or near 200 - width, each with a few
  // pixels of slack for glyph bearings. For a measured width of 20 the centred range is 88 to 93.
  const Case cases[] = {
      {kTextAlignLeft, 0, 3},
      {kTextAlignCenter, (200 - size.width) / 2 - 2, (200 - size.width) / 2 + 3},
      {kTextAlignRight, 200 - size.width - 2, 200 - size.width + 3},
  };
  for (const Case& c : cases) {
    Canvas canvas(200, 60);
    renderer.Draw(canvas.View(), rect, u"OK", kArial12, c.align | kTextSingleLine | kTextVCenter);
    const PixelRect ink = canvas.Ink();
    EXPECT_GE(ink.left, c.expectLeftMin) << c.align;
    EXPECT_LE(ink.left, c.expectLeftMax) << c.align;
    const int middle = (ink.top + ink.bottom) / 2;
    // Vertical centring in a 60-pixel rectangle puts the middle of the ink within 3 pixels of row
    // 30.
    EXPECT_NEAR(middle, 30, 3) << c.align;
  }
}

TEST(QtFonts, faceInstalled_namesAndMetricTwinsButNotTheFallback) {
  QtFonts fonts;
  struct Case {
    const char* face;
    bool installed;
  };
  // Arial and Calibri count as installed through metric-compatible faces; the fallback name, an
  // unknown face and an empty name do not.
  const Case cases[] = {
      {"Liberation Sans", true},
      {"liberation sans", true},  // installed by name
      {"Arial", true},
      {"Calibri", true},  // metric-compatible aliases
      {"qv217r Unknown", false},
      {"Arial Unicode MS", false},  // the fallback is no face
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fonts.FaceInstalled(c.face), c.installed) << c.face;
}

TEST(QtFonts, private_font_needs_a_file_with_fonts) {
  QtFonts fonts;
  // A missing file and a file with no font data both give nullopt; a real font file gives a
  // handle, which is then removed again.
  EXPECT_EQ(fonts.AddPrivateFont("/nonexistent/font.ttf"), std::nullopt);
  EXPECT_EQ(fonts.AddPrivateFont("/etc/hostname"), std::nullopt);
  const auto handle =
      fonts.AddPrivateFont("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  ASSERT_TRUE(handle.has_value());
  fonts.RemovePrivateFont(*handle);
}

}  // namespace
}  // namespace qv
