// A skin on a scaled screen: the composed picture takes the scale's pictures and holds screen
// pixels, while controls are hit and laid out in the description's coordinates.

#include <gtest/gtest.h>

#include "skin/picture_scale.h"
#include "skin/skin_harness.h"

namespace qv {
namespace {

using test::SkinHarness;

struct ScaleCase {
  double scale;
  Colour normal;  // what the background shows: which file the scale took
  Colour over;
};

TEST(SkinScale, eachScale_composesItsPicturesAndHitsInDescriptionCoordinates) {
  const ScaleCase cases[] = {
      {1.0, test::kNormal, test::kOver},     {1.25, test::kNormal, test::kOver},
      {1.5, test::kNormal2x, test::kOver2x}, {2.0, test::kNormal2x, test::kOver2x},
      {3.0, test::kNormal2x, test::kOver2x},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    SkinHarness h({"A,10,10,20,20"}, SkinHarness::WithDoubles{.scale = c.scale});
    ASSERT_TRUE(h.Created());
    const PictureView& shown = h.View().picture_;
    EXPECT_EQ(shown.scale, c.scale);
    const PixelSize pixels = ScaledSize({test::kSkinWidth, test::kSkinHeight}, c.scale);
    EXPECT_EQ(shown.width, pixels.width);
    EXPECT_EQ(shown.height, pixels.height);
    EXPECT_EQ(h.Shown(0, 0), c.normal);

    // The mouse reports description coordinates; the control lights up in screen pixels.
    h.Move(15, 15);
    EXPECT_TRUE(h.Skin().FindButton("A")->MainPart.Hover);
    const PixelRect a = ScaledOut({10, 10, 30, 30}, c.scale);
    EXPECT_EQ(h.Shown(a.left, a.top), c.over);
    EXPECT_EQ(h.Shown(a.right - 1, a.bottom - 1), c.over);
    EXPECT_EQ(h.Shown(a.right, a.bottom), c.normal);
    // What changed is announced in description coordinates.
    ASSERT_FALSE(h.View().changes.empty());
    EXPECT_EQ(h.View().changes.back(), (PixelRect{10, 10, 30, 30}));
    h.Click(15, 15);
    EXPECT_EQ(h.clicks, std::vector<std::string>{"A"});
  }
}

TEST(SkinScale, sliderAtTwice_keepsItsGeometryAndDrawsTheDoubleThumb) {
  SkinHarness h({"S,20,70,100,10"}, SkinHarness::WithDoubles{.scale = 2.0});
  h.Skin().MakeSlider("S", {.min = 0, .max = 10});
  h.Skin().SetSliderValue("S", 10);
  const TSkinButton& s = *h.Skin().FindButton("S");
  // The filled groove up to the thumb, from the @2x Down picture.
  EXPECT_EQ(h.Shown(42, 142), test::kDown2x);
  // The thumb's size in description coordinates is the 1x thumb's.
  EXPECT_EQ(s.Thumb.rect, (PixelRect{110, 70, 120, 76}));
  // Its @2x pixels cover twice the rectangle, the key ring left out.
  EXPECT_EQ(h.Shown(221, 141), test::kThumb);
  EXPECT_EQ(h.Shown(238, 150), test::kThumb);
  EXPECT_NE(h.Shown(220, 140), test::kThumb);
}

TEST(SkinScale, skinWithoutDoubles_atTwice_showsItsPicturesEnlarged) {
  SkinHarness h({"A,10,10,20,20"}, test::kDefaultScreen, 2.0);
  ASSERT_TRUE(h.Created());
  EXPECT_EQ(h.View().picture_.width, 2 * test::kSkinWidth);
  EXPECT_EQ(h.Shown(0, 0), test::kNormal);
  h.Move(15, 15);
  EXPECT_EQ(h.Shown(59, 59), test::kOver);
}

// The window's shape comes from the @2x mask at 200 %: a diagonal in single screen pixels.
TEST(SkinScale, windowShapeAtTwice_isTheDoubleMasksOwn) {
  SkinHarness h({"A,10,10,20,20"}, test::kDefaultScreen + "Mask=mask.bmp\n", 2.0);
  const auto corner = [](int w, int h) {
    test::BmpImage mask = test::BmpImage::Filled(w, h, 0x000000);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w && x + y < h; ++x) mask.At(x, y) = 0xFFFFFF;
    }
    return mask;
  };
  h.folder.WriteBmp("mask.bmp", corner(test::kSkinWidth, test::kSkinHeight));
  h.folder.WriteBmp("mask@2x.bmp", corner(2 * test::kSkinWidth, 2 * test::kSkinHeight),
                    {.bitCount = 8});
  h.Skin().PlaceSkinWindow({});
  ASSERT_TRUE(h.window.shaped);
  EXPECT_EQ(h.window.shape.scale, 2.0);
  EXPECT_EQ(h.window.shape.bounds, (PixelRect{0, 0, 2 * test::kSkinWidth, 2 * test::kSkinHeight}));
  // Row 1 of the @2x mask starts at x = 199: a 1x mask enlarged would start at 198 or 200.
  bool rowOne = false;
  for (const PixelRect& r : h.window.shape.rects) {
    if (r.top == 1) rowOne = rowOne || r.left == 2 * test::kSkinHeight - 1;
  }
  EXPECT_TRUE(rowOne);
}

}  // namespace
}  // namespace qv
