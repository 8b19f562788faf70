// The operations of a skin on its controls, and how they reach the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "skin/skin_harness.h"
#include "skin/skin_image.h"

namespace qv {
namespace {

using test::kDisable;
using test::kDown;
using test::kNormal;
using test::kOver;
using test::SkinHarness;

TEST(SkinOps, create_showsNormalPictureAtItsPlace) {
  SkinHarness h({"A,10,10,20,20"});
  ASSERT_TRUE(h.Created());
  EXPECT_EQ(h.View().picture_.width, test::kSkinWidth);
  // The view's rows must be padded to a multiple of four bytes, so the per-row reads below step by
  // Stride rather than by width times three.
  EXPECT_EQ(h.View().picture_.stride % 4, 0);
  EXPECT_EQ(h.Shown(15, 15), kNormal);
  // The view shows the composed picture, which starts as the whole Normal picture.
  const auto normal = LoadSkinImage(h.folder.Path() / "normal.bmp");
  ASSERT_TRUE(normal);
  const Bitmap& composed = h.Skin().ComposedImage();
  ASSERT_EQ(composed.Height(), normal->Height());
  ASSERT_EQ(composed.Stride(), normal->Stride());
  // Compares each row byte by byte up to the full stride, padding included. Before any control is
  // repainted, the composed picture must equal the loaded Normal file exactly.
  for (int y = 0; y < normal->Height(); ++y) {
    ASSERT_TRUE(std::equal(normal->Row(y), normal->Row(y) + normal->Stride(), composed.Row(y)))
        << y;
  }
  // Pointer equality: the view reads the composed bitmap's own memory, so every later repaint
  // reaches the screen without another copy.
  EXPECT_EQ(h.View().picture_.bits, composed.Row(0));
  // The skin font this test expects when nothing has set one is Arial at 8 points.
  EXPECT_EQ(h.Skin().SkinFont().name, "Arial");
  EXPECT_EQ(h.Skin().SkinFont().sizePt, 8);
}

TEST(SkinOps, setButtonText_sameText_doesNotRepaintEvenWithNewFonts) {
  SkinHarness h({"Cap,10,20,100,40"});
  h.Skin().SetCaption("Cap", u"Hi",
                      {.align = Align::Centre, .font = {.size = 8, .colour = 0xFFFFFF}});
  const std::size_t draws = h.text.draws.size();
  EXPECT_GT(draws, 0u);
  const std::size_t changes = h.View().changes.size();
  // Same text with a larger, bold, green font. The draw count and the change list must both stay
  // as they were.
  h.Skin().SetCaption(
      "Cap", u"Hi",
      {.align = Align::Centre, .font = {.size = 12, .style = kFontBold, .colour = 0x00FF00}});
  EXPECT_EQ(h.text.draws.size(), draws);
  EXPECT_EQ(h.View().changes.size(), changes);
  // New text does trigger a draw, and it uses the 12-point font and colour given above, so the
  // unrepainted call still stored the fonts.
  h.Skin().SetButtonText("Cap", u"Ho");
  ASSERT_EQ(h.text.draws.size(), draws + 1);
  EXPECT_EQ(h.text.draws.back().font.sizePt, 12);
  EXPECT_EQ(h.text.draws.back().font.colour, 0x00FF00u);
}

TEST(SkinOps, setButtonChecked_radioUnchecksItsGroupCheckBoxOnlyItself) {
  SkinHarness h(
      {"R1,0,0,10,10", "R2,10,0,10,10", "R3,20,0,10,10", "C1,0,20,10,10", "C2,10,20,10,10"});
  TSkin& s = h.Skin();
  const std::array<std::string_view, 3> radios = {"R1", "R2", "R3"};
  // Group 0 makes the three radios exclusive. Group -1 below makes two check boxes that each
  // toggle alone.
  s.MakeCheckButtons(radios, 0);
  s.MakeCheckButtons(std::array<std::string_view, 2>{"C1", "C2"}, -1);
  s.SetButtonChecked("R1", true);
  s.SetButtonChecked("C2", true);
  // Checking R2 unchecks R1 because both are in group 0. The check boxes C1 and C2 set around it
  // stay checked.
  s.SetButtonChecked("R2", true);
  s.SetButtonChecked("C1", true);
  EXPECT_FALSE(s.IsButtonChecked("R1"));
  EXPECT_TRUE(s.IsButtonChecked("R2"));
  EXPECT_TRUE(s.IsButtonChecked("C1"));
  EXPECT_TRUE(s.IsButtonChecked("C2"));
  // An unknown name reports unchecked rather than failing.
  EXPECT_FALSE(s.IsButtonChecked("nothing"));
  // R1, now unchecked, shows Normal; checked R2 at (15,5) shows the Down picture.
  EXPECT_EQ(h.Shown(5, 5), kNormal);
  EXPECT_EQ(h.Shown(15, 5), kDown);
}

TEST(SkinOps, makeSpin_clampsValueAndLaysOutItsParts) {
  SkinHarness h({"Spin,10,10,60,21"});
  // The value 12 lies above the range -5..5, so it is clamped to 5 and the text is rebuilt from
  // the clamped value.
  h.Skin().MakeSpin("Spin", {.min = -5, .max = 5, .value = 12});
  const TSkinButton& s = *h.Skin().FindButton("Spin");
  EXPECT_EQ(s.Kind, bkSpin);
  EXPECT_EQ(s.Value, 5);
  EXPECT_EQ(s.Text, u"5");
  EXPECT_EQ(s.Align, Align::Centre);
  // (L,T,R,B) = (10,10,70,31), M = 31 - 21/2 = 21.
  EXPECT_EQ(s.ValueBox.rect, (PixelRect{10, 10, 54, 31}));
  // The arrow column is 15 pixels wide (55..70); the value box stops one pixel short of it at 54,
  // and the down arrow starts one row below M.
  EXPECT_EQ(s.UpArrow.rect, (PixelRect{55, 10, 70, 21}));
  EXPECT_EQ(s.DownArrow.rect, (PixelRect{55, 22, 70, 31}));
}

TEST(SkinOps, makeSlider_orientationAndThumb) {
  struct Case {
    const char* entry;
    bool vertical;
    int thumbIndex;
    bool hasThumb;
  };
  // Thumbs are 10x6 pictures.
  const Case cases[] = {
      {"S,0,0,100,20", false, 1, true},
      {"S,0,0,20,100", true, 3, true},
      {"S,0,0,50,50", false, 1, true},
      {"S,0,0,8,100", true, 3, false},   // thumb wider than the track
      {"S,0,0,100,5", false, 1, false},  // thumb taller than the track
  };
  // Width greater than height makes a horizontal slider (thumb index 1), and the square 50x50 case
  // also counts as horizontal. An 8-wide vertical track cannot hold a 10-wide thumb, and a 5-high
  // horizontal track cannot hold a 6-high thumb.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SkinHarness h({c.entry});
    h.Skin().MakeSlider("S", {.min = 0, .max = 10, .facing = ThumbFacing::DownOrRight});
    const TSkinButton& s = *h.Skin().FindButton("S");
    EXPECT_EQ(s.Vertical, c.vertical);
    EXPECT_EQ(s.ThumbIndex, c.thumbIndex);
    EXPECT_EQ(s.HasThumb, c.hasThumb);
    if (!c.hasThumb) {
      // With no thumb, the thumb rectangle is the whole track.
      EXPECT_EQ(s.Thumb.rect, s.Track.rect);
    }
  }
}

TEST(SkinOps, setSliderValue_placesThumbAlongTrack) {
  SkinHarness h({"H,20,70,100,10", "V,150,10,10,80", "R,20,40,100,10"});
  TSkin& s = h.Skin();
  s.MakeSlider("H", {.min = 0, .max = 10, .value = 5});
  s.MakeSlider("V", {.min = 0, .max = 8, .value = 8});
  s.MakeSlider("R", {.min = 0, .max = 10, .value = 10, .reversed = true});
  // 90 pixels of travel for 10 steps; vertical values grow upward; reversed puts Max left.
  EXPECT_EQ(s.FindButton("H")->Thumb.rect, (PixelRect{65, 70, 75, 76}));
  // V spans y 10..90 with a 6-high thumb. Its value 8 is Max, and since values grow upward the
  // thumb sits at the top, y 10.
  EXPECT_EQ(s.FindButton("V")->Thumb.rect, (PixelRect{150, 10, 160, 16}));
  // R is reversed, so its Max value 10 puts the thumb at the left end of the track, x 20.
  EXPECT_EQ(s.FindButton("R")->Thumb.rect, (PixelRect{20, 40, 30, 46}));
  // 99 is clamped to Max 10, so the thumb goes to 20 + 90 = 110.
  s.SetSliderValue("H", 99);
  EXPECT_EQ(s.FindButton("H")->Value, 10);
  EXPECT_EQ(s.FindButton("H")->Thumb.rect, (PixelRect{110, 70, 120, 76}));
}

TEST(SkinOps, setCaption_fitText_measuresTheClickableRectangle) {
  struct Case {
    Align align;
    std::u16string text;
    PixelRect main;
  };
  // Box text: 8 px a character, 16 px a line; TextRect (10,20,110,60).
  const Case cases[] = {
      {Align::Left, u"abc", {14, 32, 38, 48}},
      {Align::Right, u"abc", {82, 32, 106, 48}},
      {Align::Centre, u"abc", {48, 32, 72, 48}},
      {Align::Left, u"a text far too long for it", {10, 20, 110, 60}},
      {Align::Left, u"", {10, 20, 10, 20}},
  };
  // With a 4-pixel inset, "abc" is 24 pixels wide. Left: 14..38. Right: ends at 110 - 4 = 106, so
  // starts at 82. Centre: around 60, giving 48..72. The 16-pixel line sits centred in 40 rows at
  // 32..48.
  for (const Case& c : cases) {
    SkinHarness h({"Cap,10,20,100,40"});
    h.Skin().SetCaption("Cap", c.text,
                        {.align = c.align,
                         .font = {.size = 8, .colour = 0xFFFFFF},
                         .disabled = true,
                         .fitText = true});
    // Text too long for the room takes the whole text rectangle. Empty text gives an empty
    // rectangle at its top-left corner, so nothing can be hit.
    EXPECT_EQ(h.Skin().FindButton("Cap")->MainPart.rect, c.main);
  }
}

TEST(SkinOps, placeControlOver_givesRectangleAndHidesControl) {
  SkinHarness h({"Edit,10,20,100,30"});
  // The view sits at (5,7), so the rectangle handed out is the control's (10,20,110,50) shifted by
  // that offset.
  h.View().Move({5, 7});
  // An unknown name yields no placement at all.
  EXPECT_FALSE(h.Skin().PlaceControlOver("Missing"));
  const auto p = h.Skin().PlaceControlOver("Edit", 0x112233);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rect, (PixelRect{15, 27, 115, 57}));
  EXPECT_EQ(p->textColour, 0x112233u);
  // The background handed out is the Normal picture's colour under the control.
  EXPECT_EQ(p->backColour, kNormal);
  // The control is hidden so the skin no longer paints where the placed control sits.
  EXPECT_FALSE(h.Skin().FindButton("Edit")->Visible);
  // The 30-row rectangle is trimmed to 20 rows, 5 off the top and 5 off the bottom (32..52).
  EXPECT_EQ(p->EditRect(16), (PixelRect{15, 32, 115, 52}));
}

TEST(SkinOps, loadButtonImages_copiesPicturesIntoStateImages) {
  SkinHarness h({"Img,20,10,30,20", "Other,100,10,30,20"});
  test::BmpImage pic = test::BmpImage::Filled(200, 100, 0x0000AA);
  pic.At(20, 10) = 0x0000BB;  // what keeping the offset reads first
  h.folder.WriteBmp("pic.bmp", pic);
  h.Skin().LoadButtonImages(
      "Img", h.folder.Path(),
      {.normal = "pic.bmp", .over = "pic.bmp", .down = "pic.bmp", .keepOffset = true});
  // keepOffset maps picture pixel (20,10) to the control's top-left, so the marked pixel appears
  // at (20,10) and its neighbour shows the fill.
  EXPECT_EQ(h.Shown(20, 10), 0x0000BBu);
  EXPECT_EQ(h.Shown(21, 10), 0x0000AAu);
  // The other control keeps the skin's own Normal picture.
  EXPECT_EQ(h.Shown(100, 10), kNormal);
  // The disabled look falls back to the Normal picture's file.
  h.Skin().SetButtonEnabled("Img", false);
  // No disable file was named, so the disabled look uses the file given for Normal.
  EXPECT_EQ(h.Shown(25, 15), 0x0000AAu);
}

TEST(SkinOps, loadButtonImages_eachStateFromItsOwnFile) {
  SkinHarness h({"Img,20,10,30,20"});
  const std::array<std::pair<const char*, Colour>, 4> files = {
      {{"n.bmp", 0x0000A1}, {"o.bmp", 0x0000A2}, {"d.bmp", 0x0000A3}, {"x.bmp", 0x0000A4}}};
  for (const auto& [file, colour] : files) {
    h.folder.WriteBmp(file, test::BmpImage::Filled(200, 100, colour));
  }
  h.Skin().LoadButtonImages("Img", h.folder.Path(),
                            {.normal = "n.bmp",
                             .over = "o.bmp",
                             .down = "d.bmp",
                             .disable = "x.bmp",
                             .keepOffset = true});
  // The state pictures now hold each file's colour at a point inside the control.
  const SkinStates& i = h.Skin().States();
  EXPECT_EQ(i.normal->Pixel(25, 15), 0x0000A1u);
  EXPECT_EQ(i.over->Pixel(25, 15), 0x0000A2u);
  EXPECT_EQ(i.down->Pixel(25, 15), 0x0000A3u);
  EXPECT_EQ(i.disable->Pixel(25, 15), 0x0000A4u);
  // Only what lies under the control is kept of the state pictures.
  EXPECT_EQ(i.over->Pixel(5, 5), std::nullopt);
}

TEST(SkinOps, placeSkinWindow_centresClampsAndShapes) {
  SkinHarness h({"A,0,0,5,5"}, "Normal=normal.bmp\nMask=mask.bmp\n");
  // The mask is all white except one zero-valued pixel at (3,4).
  test::BmpImage mask = test::BmpImage::Filled(200, 100, 0xFFFFFF);
  mask.At(3, 4) = 0;
  h.folder.WriteBmp("mask.bmp", mask);
  h.window.screen = {1000, 700};
  h.Skin().PlaceSkinWindow({.reference = {100, 100, 500, 300}, .centre = true});
  // Reference centre (300,200) minus half the 200x100 skin gives (200,150).
  EXPECT_EQ(h.window.Bounds(), (PixelRect{200, 150, 400, 250}));
  ASSERT_TRUE(h.window.shaped);
  // The window shape becomes exactly the 1x1 rectangle at the mask's single zero pixel.
  EXPECT_EQ(h.window.shape.rects, (std::vector<PixelRect>{{3, 4, 4, 5}}));
  h.Skin().PlaceSkinWindow({.reference = {900, -50, 1100, 150}});
  // Placement near the top-right corner is pulled inside the 1000x700 screen: the right edge comes
  // to 1000 and the top to 0.
  EXPECT_EQ(h.window.Bounds(), (PixelRect{800, 0, 1000, 100}));
  h.window.bounds = {1, 2, 3, 4};
  h.Skin().PlaceSkinWindow({.centre = true});
  // With no reference rectangle, the window keeps its bounds even though centring was asked for.
  EXPECT_EQ(h.window.Bounds(), (PixelRect{1, 2, 3, 4}));
}

TEST(SkinOps, placeSkinWindow_withoutMask_makesWindowRectangular) {
  SkinHarness h({"A,0,0,5,5"});
  h.window.shaped = true;
  // The screen section names no Mask, so placement removes any earlier shape.
  h.Skin().PlaceSkinWindow({});
  EXPECT_FALSE(h.window.shaped);
}

TEST(SkinOps, setSkinFont_repaintsWithTheNewName) {
  SkinHarness h({"Cap,10,20,100,40"});
  h.Skin().SetButtonText("Cap", u"x");
  h.Skin().SetSkinFont("Calibri", 1, true);
  EXPECT_EQ(h.text.draws.back().font.name, "Calibri");
  // A new font name repaints the whole 200x100 picture.
  EXPECT_EQ(h.View().changes.back(), (PixelRect{0, 0, 200, 100}));
  const std::size_t draws = h.text.draws.size();
  // An empty name draws nothing new.
  h.Skin().SetSkinFont("", 1, true);
  EXPECT_EQ(h.text.draws.size(), draws);
}

TEST(SkinPaint, repaint_statePictures) {
  SkinHarness h({"A,0,0,10,10", "B,20,0,10,10"});
  TSkinButton& a = *h.Skin().FindButton("A");
  // RepaintButton only composes the picture; FlushSkin is what hands the change to the view, so
  // each check needs both.
  const auto shownAfterRepaint = [&] {
    h.Skin().RepaintButton(a);
    h.Skin().FlushSkin(false);
    return h.Shown(5, 5);
  };
  a.MainPart.Hover = true;
  EXPECT_EQ(shownAfterRepaint(), kOver);
  a.MainPart.Pressed = true;
  // Pressed wins over Hover, so the Down picture is shown.
  EXPECT_EQ(shownAfterRepaint(), kDown);
  // Resets the part to its bare rectangle, clearing Hover and Pressed.
  a.MainPart = {a.BaseRect};
  a.Enabled = false;
  EXPECT_EQ(shownAfterRepaint(), kDisable);
  a.Checked = true;
  // Checked shows Down even on a disabled control.
  EXPECT_EQ(shownAfterRepaint(), kDown);
  // B was never touched and stays Normal throughout.
  EXPECT_EQ(h.Shown(25, 5), kNormal);
}

TEST(SkinPaint, repaint_missingStatePictures) {
  SkinHarness h({"A,0,0,10,10"}, "Normal=normal.bmp\nDown=down.bmp\n");
  TSkinButton& a = *h.Skin().FindButton("A");
  a.Checked = true;
  // Checked paints the Down picture first.
  h.Skin().RepaintButton(a);
  a.Checked = false;
  a.MainPart.Hover = true;  // no Over picture: the rectangle keeps what it showed
  // With no Over picture, hovering paints nothing, so the earlier Down is what remains.
  h.Skin().RepaintButton(a);
  h.Skin().FlushSkin(false);
  EXPECT_EQ(h.Shown(5, 5), kDown);
  a.MainPart.Hover = false;
  a.Enabled = false;  // no Disable picture: Normal stands in
  // With no Disable picture, a disabled control is painted from Normal.
  h.Skin().RepaintButton(a);
  h.Skin().FlushSkin(false);
  EXPECT_EQ(h.Shown(5, 5), kNormal);
}

TEST(SkinPaint, repaint_slantedControl_copiesParallelogram) {
  SkinHarness h({"S,20,10,30,40,6,0"});
  TSkinButton& s = *h.Skin().FindButton("S");
  s.MainPart.Hover = true;
  h.Skin().RepaintButton(s);
  h.Skin().FlushSkin(false);
  // The top row starts 6 pixels right of the bottom row.
  EXPECT_EQ(h.Shown(20, 10), kNormal);
  // Row 10: (50-10)*0.15 + 0.5 + 20 = 26.5, truncated to 26; the row is 30 wide, so it covers
  // 26..55.
  EXPECT_EQ(h.Shown(26, 10), kOver);
  EXPECT_EQ(h.Shown(55, 10), kOver);
  EXPECT_EQ(h.Shown(56, 10), kNormal);
  // Row 49: 1*0.15 + 0.5 + 20 = 20.65, truncated to 20, so the row covers 20..49.
  EXPECT_EQ(h.Shown(20, 49), kOver);
  EXPECT_EQ(h.Shown(50, 49), kNormal);
  // Row y: x0 = trunc((50 - y) * 0.15 + 0.5 + 20); row 30 starts at 23.
  EXPECT_EQ(h.Shown(22, 30), kNormal);
  EXPECT_EQ(h.Shown(23, 30), kOver);
}

// State pictures are kept only under the controls: whatever a control paints must still be
// there, however its rows are slanted or its arrows stick out.
int CountShown(SkinHarness& h, Colour colour) {
  // Scans all 200x100 pixels of the composed picture through the view.
  int n = 0;
  for (int y = 0; y < test::kSkinHeight; ++y) {
    for (int x = 0; x < test::kSkinWidth; ++x) n += h.Shown(x, y) == colour ? 1 : 0;
  }
  return n;
}

TEST(SkinPaint, repaint_cutStatePictures_keepAllThatControlsRead) {
  // Offsets of each sign and size are used, including slants that push rows outside the base
  // rectangle.
  for (const char* entry : {"S,20,10,30,40,6,0", "S,60,20,30,40,-8,5", "S,60,30,30,40,0,-7",
                            "S,100,20,30,40,-5,-9", "S,150,50,20,30,12,3"}) {
    SkinHarness h({entry, "Other,0,0,5,5"});
    TSkinButton& s = *h.Skin().FindButton("S");
    s.MainPart.Hover = true;
    h.Skin().RepaintButton(s);
    h.Skin().FlushSkin(false);
    // Each slanted row is as wide as the base rectangle and only shifted, so a full paint covers
    // exactly width times height pixels.
    EXPECT_EQ(CountShown(h, kOver), s.BaseRect.Width() * s.BaseRect.Height()) << entry;
  }
  // A spin narrower than its arrows reads them left of its own rectangle.
  SkinHarness h({"N,50,50,8,20"});
  h.Skin().MakeSpin("N", {.min = 0, .max = 9, .value = 0});
  TSkinButton& n = *h.Skin().FindButton("N");
  n.UpArrow.Hover = true;
  h.Skin().RepaintButton(n);
  h.Skin().FlushSkin(false);
  // An 8-wide spin places its 15-wide arrows partly left of its base rectangle.
  ASSERT_LT(n.UpArrow.rect.left, n.BaseRect.left);
  EXPECT_EQ(CountShown(h, kOver), n.UpArrow.rect.Width() * n.UpArrow.rect.Height());
}

TEST(SkinPaint, repaint_sliderFillAndKeyedThumb) {
  SkinHarness h({"H,20,70,100,10"});
  h.Skin().MakeSlider("H", {.min = 0, .max = 10, .value = 5});
  h.Skin().RepaintSkin();
  // Thumb (65,70)-(75,76), centre 70: fill from the Down picture up to x 70.
  EXPECT_EQ(h.Shown(30, 78), kDown);
  EXPECT_EQ(h.Shown(69, 78), kDown);
  EXPECT_EQ(h.Shown(70, 78), kNormal);
  EXPECT_EQ(h.Shown(67, 72), test::kThumb);
  // Key-coloured thumb pixels let the fill or the track show through, depending on which side of
  // the centre they fall.
  EXPECT_EQ(h.Shown(65, 70), kDown);    // key-coloured border of the thumb, left of centre
  EXPECT_EQ(h.Shown(74, 72), kNormal);  // ... and right of it
  h.Skin().SetButtonEnabled("H", false);
  // A disabled slider shows neither fill nor thumb, only the Normal picture.
  EXPECT_EQ(h.Shown(30, 78), kNormal);
  EXPECT_EQ(h.Shown(67, 72), kNormal);
}

TEST(SkinPaint, repaint_textInStateFontAndAlignment) {
  SkinHarness h({"T,10,20,100,40"});
  h.Skin().SetCaptionStates("T", u"ab",
                            {.align = Align::Right,
                             .normal = {.size = 8, .colour = 0x0000FF},
                             .over = {.size = 9, .style = kFontBold, .colour = 0x00FF00},
                             .down = {.size = 10, .colour = 0xFF0000}});
  ASSERT_FALSE(h.text.draws.empty());
  const auto& d = h.text.draws.back();
  // Right-aligned text ends 4 pixels inside the right edge, at 110 - 4 = 106.
  EXPECT_EQ(d.rect, (PixelRect{10, 20, 106, 60}));
  // Nothing is hovered or pressed, so the Normal state's font colour is the one drawn.
  EXPECT_EQ(d.font.colour, 0x0000FFu);
  EXPECT_TRUE(d.format & kTextAlignRight);
  EXPECT_TRUE(d.format & kTextSingleLine);
  EXPECT_TRUE(d.format & kTextEndEllipsis);
  // Two 8-pixel boxes right-aligned at 106, centred vertically.
  EXPECT_EQ(h.Shown(105, 40), 0x0000FFu);
  // Two 8-pixel characters fill 90..105, so x 89 still shows the Normal picture.
  EXPECT_EQ(h.Shown(89, 40), kNormal);
}

TEST(SkinPaint, repaint_wordWrap_centresMeasuredBlock) {
  SkinHarness h({"T,10,20,100,40"});
  // Two lines of 32 px in 40: the top moves down by 4.
  h.Skin().SetCaption(
      "T", u"aaaaaaaaaa bbb",
      {.align = Align::Centre, .font = {.size = 8, .colour = 0x00FF00}, .wordWrap = true});
  const auto& d = h.text.draws.back();
  // Wrapped text keeps the full width 10..110 with no side inset.
  EXPECT_EQ(d.rect, (PixelRect{10, 24, 110, 60}));
  EXPECT_TRUE(d.format & kTextWordBreak);
  EXPECT_FALSE(d.format & kTextSingleLine);
}

// A translation longer than the skin's room is drawn a point smaller at a time, down to three
// quarters of the skin's size; only below that is it elided. The clickable part of a fitted
// caption is measured in the font it is drawn in.
TEST(SkinPaint, repaint_longText_shrinksTheFontBeforeEliding) {
  struct Case {
    std::u16string text;
    int size;
    int drawn;
    bool whole;
  };
  // Box text: size pixels a character; 96 pixels from the left inset to the right edge.
  const Case cases[] = {
      {u"abc", 8, 8, true},
      {u"abcdefghij", 12, 9, true},
      {u"abcdefghijkl", 12, 9, false},
      {u"abcdefghijkl", 9, 8, true},
  };
  // "abcdefghij" at 12 points is 120 pixels. 11 gives 110, 10 gives 100, 9 gives 90, which fits; 9
  // is also the floor, three quarters of 12. Twelve characters at 9 points take 108 pixels, so
  // they stay at 9 and are elided. At size 9 the floor is 6.75, and 8 points gives exactly 96,
  // which fits.
  for (const Case& c : cases) {
    SkinHarness h({"T,10,20,100,40"});
    h.Skin().SetCaption("T", c.text,
                        {.align = Align::Left,
                         .font = {.size = c.size, .colour = 0x00FF00},
                         .disabled = true,
                         .fitText = true});
    const TSkinButton& t = *h.Skin().FindButton("T");
    ASSERT_FALSE(h.text.draws.empty());
    EXPECT_EQ(h.text.draws.back().font.sizePt, c.drawn) << c.size;
    // The ellipsis flag is set whether or not the text fits whole.
    EXPECT_TRUE(h.text.draws.back().format & kTextEndEllipsis);
    const TextFit fit = h.Skin().FittedText(t, t.DisableFont);
    EXPECT_EQ(fit.font.sizePt, c.drawn);
    EXPECT_EQ(fit.whole, c.whole);
    if (c.whole) {
      const int width = static_cast<int>(c.text.size()) * c.drawn;
      // Box lines are twice the point size high and centred in the 40 rows, starting at the
      // 4-pixel left inset.
      EXPECT_EQ(t.MainPart.rect, (PixelRect{14, 20 + (40 - 2 * c.drawn) / 2, 14 + width,
                                            20 + (40 - 2 * c.drawn) / 2 + 2 * c.drawn}));
    }
  }
}

TEST(SkinPaint, repaint_wrappedTextOverflowingItsHeight_shrinks) {
  SkinHarness h({"T,10,20,100,40"});
  // At 8 points "bbbbbbbbbb cc" is too wide: three lines of 16 pixels do not fit in 40; at 7
  // it is not, and two lines do.
  h.Skin().SetCaption(
      "T", u"aaaaaaaaaa bbbbbbbbbb cc",
      {.align = Align::Centre, .font = {.size = 8, .colour = 0x00FF00}, .wordWrap = true});
  EXPECT_EQ(h.text.draws.back().font.sizePt, 7);
  // The fitting check, asked with the 8-point font, reports the shrunken 7-point result as whole.
  EXPECT_TRUE(h.Skin().FittedText(*h.Skin().FindButton("T"), {.size = 8}).whole);
  // Below the smallest size the text overflows, and the check says so.
  h.Skin().SetButtonText("T", u"aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd");
  // Six is three quarters of 8, the smallest size allowed, so the text is drawn there even though
  // it overflows.
  EXPECT_EQ(h.text.draws.back().font.sizePt, 6);
  EXPECT_FALSE(h.Skin().FittedText(*h.Skin().FindButton("T"), {.size = 8}).whole);
}

TEST(SkinPaint, repaint_linkedFollowerTakesLeadersHover) {
  SkinHarness h({"Btn,0,0,20,20", "Label,50,0,40,20"});
  h.Skin().LinkButton("Btn", "Label");
  h.Skin().SetButtonText("Label", u"L");
  h.Move(5, 5);
  // Hovering the leader also paints the linked Label in its Over state.
  EXPECT_EQ(h.Shown(5, 5), kOver);
  EXPECT_EQ(h.Shown(80, 2), kOver);
  h.Move(150, 80);
  // Leaving the leader returns the follower to Normal.
  EXPECT_EQ(h.Shown(80, 2), kNormal);
}

TEST(SkinPaint, flush_onlyWhenSomethingChanged) {
  SkinHarness h({"A,0,0,10,10"});
  h.Skin().FlushSkin(false);
  // With nothing dirty, a flush reports no change.
  EXPECT_TRUE(h.View().changes.empty());
  h.Skin().SetButtonVisible("A", false);  // hiding leaves the picture as it was
  EXPECT_TRUE(h.View().changes.empty());
  // An unknown name changes nothing, so the single change left comes from showing A again.
  h.Skin().SetButtonEnabled("B", false);
  h.Skin().SetButtonVisible("A", true);
  ASSERT_EQ(h.View().changes.size(), 1u);
  EXPECT_EQ(h.View().changes[0], (PixelRect{0, 0, 10, 10}));
}

}  // namespace
}  // namespace qv
