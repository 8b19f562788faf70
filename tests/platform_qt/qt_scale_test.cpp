// A screen at 200 %: pictures with their scale show one to one, texts are drawn at the screen's
// pixels, and the default skin's window is its @2x picture, not the 1x one enlarged.

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/qt/qt_text_renderer.h"
#include "platform/qt/qt_top_level_window.h"
#include "skin/skin.h"
#include "skin/skin_image.h"

namespace qv {
namespace {

QRgb Pattern(int x, int y) {
  return qRgb((20 * x + 5) & 0xFF, (30 * y + 7) & 0xFF, (x * y * 11) & 0xFF);
}

struct Picture {
  Picture(int w, int h, double s)
      : width(w), height(h), stride((w * 3 + 3) & ~3), scale(s), bits(stride * h, 0) {}
  void Fill(QRgb (*colour)(int, int)) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = bits.data() + y * stride + x * 3;
        const QRgb c = colour(x, y);
        p[0] = static_cast<std::uint8_t>(qBlue(c));
        p[1] = static_cast<std::uint8_t>(qGreen(c));
        p[2] = static_cast<std::uint8_t>(qRed(c));
      }
    }
  }
  PictureView View() {
    return {
        .bits = bits.data(), .width = width, .height = height, .stride = stride, .scale = scale};
  }
  // Rows with any pixel that is not black.
  [[nodiscard]] int InkedRows() const {
    int rows = 0;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = bits.data() + y * stride;
      rows += std::any_of(row, row + width * 3, [](std::uint8_t b) { return b != 0; }) ? 1 : 0;
    }
    return rows;
  }

  int width;
  int height;
  int stride;
  double scale;
  std::vector<std::uint8_t> bits;
};

TEST(QtScale, screenAtTwice_isSeenByTheWindow) {
  QtTopLevelWindow window;
  EXPECT_EQ(window.Scale(), 2.0);
}

TEST(QtScale, pictureOfTheScreensScale_showsOneToOneAtHalfItsSize) {
  QtTopLevelWindow window(WindowEdges::Mask);
  window.SetBounds({.left = 0, .top = 0, .right = 24, .bottom = 16});
  Picture picture(14, 10, 2.0);
  picture.Fill(Pattern);
  auto view = window.CreateImageView();
  view->SetPicture(picture.View());
  view->Move({.x = 2, .y = 3});
  window.Show();
  EXPECT_EQ(static_cast<QtImageView*>(view.get())->Widget()->size(), QSize(7, 5));

  const QImage shown = window.Widget()->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(48, 32));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      ASSERT_EQ(shown.pixel(4 + x, 6 + y) & 0xFFFFFF, Pattern(x, y) & 0xFFFFFF) << x << "," << y;
    }
  }
}

// A corner cut on odd screen pixels: the window's coordinates cannot hold it, the alpha edge
// can, so the composed edge is as fine as the picture.
TEST(QtScale, alphaEdge_followsTheShapesOwnPixels) {
  QtTopLevelWindow window(WindowEdges::Alpha);
  window.SetBounds({.left = 0, .top = 0, .right = 10, .bottom = 10});
  Picture picture(20, 20, 2.0);
  picture.Fill(Pattern);
  auto view = window.CreateImageView();
  view->SetPicture(picture.View());
  // The top-left 3x3 screen pixels cut away: one and a half window coordinates.
  const WindowRegion cut{.rects = {{.left = 3, .top = 0, .right = 20, .bottom = 3},
                                   {.left = 0, .top = 3, .right = 20, .bottom = 20}},
                         .bounds = {.left = 0, .top = 0, .right = 20, .bottom = 20},
                         .scale = 2.0};
  window.SetShape(&cut);
  window.Show();
  // The X shape covers every coordinate a shown pixel touches.
  EXPECT_TRUE(window.Widget()->mask().contains(QPoint(1, 1)));
  EXPECT_FALSE(window.Widget()->mask().contains(QPoint(0, 0)));

  const QImage shown = window.Widget()->grab().toImage();
  EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 0);
  EXPECT_EQ(shown.pixel(3, 3), Pattern(3, 3) | 0xFF000000u);
  EXPECT_EQ(shown.pixel(3, 0), Pattern(3, 0) | 0xFF000000u);
  EXPECT_EQ(qAlpha(shown.pixel(0, 2)), 0);
}

TEST(QtScale, text_isDrawnAtThePicturesPixels) {
  QtTextRenderer text;
  const TextFont font{.name = "Arial", .sizePt = 10, .colour = 0xFFFFFF};
  const PixelRect rect{0, 0, 80, 24};
  const unsigned format = kTextSingleLine | kTextVCenter | kTextAlignLeft;
  Picture one(80, 24, 1.0);
  Picture two(160, 48, 2.0);
  text.Draw(one.View(), rect, u"Height", font, format);
  text.Draw(two.View(), rect, u"Height", font, format);
  ASSERT_GT(one.InkedRows(), 0);
  // Placed in the same coordinates, drawn with twice the pixels: twice as tall in pixels.
  EXPECT_GE(two.InkedRows(), one.InkedRows() * 2 - 2);
  EXPECT_LE(two.InkedRows(), one.InkedRows() * 2 + 2);
}

std::filesystem::path SkinFolder() {
  return std::filesystem::path(QV_TEST_DATA_DIR) / "skins";
}

// The main window's frame as the program opens it, one caption drawn: every pixel outside that
// caption is the @2x Normal picture's.
TEST(QtScale, defaultSkinWindow_isTheDoublePictureOutsideItsTexts) {
  QtTopLevelWindow window(WindowEdges::Mask);
  QtTextRenderer text;
  SkinPlatform platform;
  platform.text = &text;
  // Read as the main window reads it: the state pictures decoded piece by piece when shown.
  auto skin = TSkin::CreateSkin(platform,
                                ReadSkinDescription(SkinFolder(), "skin_config.ini", nullptr,
                                                    StateReading::OnDemand, window.Scale()),
                                window, {}, 0, 0);
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->Scale(), 2.0);
  const auto expected = LoadSkinImage(SkinFolder() / "config_normal@2x.jpg");
  ASSERT_TRUE(expected);
  window.SetBounds({0, 0, expected->Width() / 2, expected->Height() / 2});
  skin->SetButtonText("Software Version", u"1.0.0");
  window.Show();

  const QImage shown = window.Widget()->grab().toImage();
  ASSERT_EQ(shown.width(), expected->Width());
  ASSERT_EQ(shown.height(), expected->Height());
  const TSkinButton* caption = skin->FindButton("Software Version");
  ASSERT_TRUE(caption);
  const PixelRect& t = caption->BaseRect;
  const auto inCaption = [&t](int x, int y) {
    return x >= 2 * t.left && x < 2 * t.right && y >= 2 * t.top && y < 2 * t.bottom;
  };
  int differing = 0;
  int inked = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const Colour c = expected->Pixel(x, y);
      const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF;
      const bool same = (shown.pixel(x, y) & 0xFFFFFF) == want;
      if (inCaption(x, y)) {
        inked += same ? 0 : 1;
      } else {
        differing += same ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 0) << "the caption's text was not drawn";
}

// A control under the mouse shows its piece of the @2x Over picture, decoded when first shown.
TEST(QtScale, defaultSkinControlUnderTheMouse_showsTheDoubleOverPicture) {
  QtTopLevelWindow window(WindowEdges::Mask);
  auto skin = TSkin::CreateSkin({},
                                ReadSkinDescription(SkinFolder(), "skin_config.ini", nullptr,
                                                    StateReading::OnDemand, window.Scale()),
                                window, {}, 0, 0);
  ASSERT_TRUE(skin);
  const TSkinButton* tab = skin->FindButton("Buttons");
  ASSERT_TRUE(tab);
  const PixelRect& r = tab->BaseRect;
  const int x = (r.left + r.right) / 2;
  const int y = (r.top + r.bottom) / 2;
  skin->SkinMouse({.x = x, .y = y, .down = false, .active = true});
  ASSERT_TRUE(tab->MainPart.Hover);
  const auto over = LoadSkinImage(SkinFolder() / "config_over@2x.jpg");
  ASSERT_TRUE(over);
  const auto normal = LoadSkinImage(SkinFolder() / "config_normal@2x.jpg");
  ASSERT_TRUE(normal);
  ASSERT_NE(normal->Pixel(2 * x, 2 * y), over->Pixel(2 * x, 2 * y)) << "no hover look to tell";
  const Bitmap& shown = skin->ComposedImage();
  for (const auto& [px, py] : {std::pair{2 * x, 2 * y}, std::pair{2 * x + 1, 2 * y + 1}}) {
    EXPECT_EQ(shown.Pixel(px, py), over->Pixel(px, py)) << px << "," << py;
  }
}

}  // namespace
}  // namespace qv
