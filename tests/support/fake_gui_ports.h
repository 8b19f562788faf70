/*
 * Test doubles for the GUI ports. Each override either stores its argument in a public field or
 * returns a field the test has set, so a test drives the core and then inspects what it was asked.
 * FakeWindow hands out FakeImageViews through CreateImageView and keeps raw pointers to them in
 * views, so a test can reach a view the core owns. A view's mouse field holds the handler the core
 * installed, for the test to call as the platform would.
 */
#pragma once
// Fakes of the window, image view, cursor and text ports: they record what the core asks of
// them and hand back what a test sets.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/image_view.h"
#include "platform/text_renderer.h"
#include "platform/top_level_window.h"

namespace qv {

// GoogleTest finds this by argument-dependent lookup, so it sits in qv beside PixelRect and is
// used in failure messages.
inline void PrintTo(const PixelRect& r, std::ostream* os) {
  *os << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

}  // namespace qv

namespace qv::test {

class FakeImageView final : public ImageView {
 public:
  void SetPicture(const PictureView& picture) override { picture_ = picture; }
  // Every call is appended, duplicates included, so a test can check both which areas were
  // reported and how often.
  void Changed(const PixelRect& area) override { changes.push_back(area); }
  void Move(PixelPoint topLeft) override { position = topLeft; }
  PixelPoint Position() const override { return position; }
  void BringToFront() override { ++broughtToFront; }
  void SetMouseHandler(std::function<void(ImageMouseEvent, int, int, bool)> handler) override {
    mouse = std::move(handler);
  }
  bool UnderCursor() const override { return underCursor; }

  PictureView picture_;
  std::vector<PixelRect> changes;
  PixelPoint position;
  int broughtToFront = 0;
  bool underCursor = true;
  std::function<void(ImageMouseEvent, int, int, bool)> mouse;
};

class FakeWindow final : public TopLevelWindow {
 public:
  PixelRect Bounds() const override { return bounds; }
  void SetBounds(const PixelRect& b) override { bounds = b; }
  PixelSize ScreenSize() const override { return screen; }
  // A null region marks the window unshaped but leaves the last shape in shape.
  void SetShape(const WindowRegion* region) override {
    shaped = region != nullptr;
    if (region) shape = *region;
  }
  bool IsForeground() const override { return foreground; }
  double Scale() const override { return scale; }
  // Every attempt is counted. The result reports whether a window manager took the move, as the
  // test set in windowManager.
  bool StartSystemMove() override {
    ++systemMoves;
    return windowManager;
  }
  std::unique_ptr<ImageView> CreateImageView() override {
    auto view = std::make_unique<FakeImageView>();
    // The window does not own the view, so the pointer is valid only while the caller keeps the
    // returned view.
    views.push_back(view.get());
    return view;
  }

  PixelRect bounds{100, 100, 200, 200};
  PixelSize screen{1920, 1080};
  bool shaped = false;
  WindowRegion shape;
  bool foreground = true;
  double scale = 1.0;
  bool windowManager = false;  // whether a window manager takes system moves
  int systemMoves = 0;
  std::vector<FakeImageView*> views;
};

class FakeCursor final : public Cursor {
 public:
  bool PrimaryButtonDown() const override { return down; }
  PixelPoint Position() const override { return position; }
  CursorShape Shape() const override { return shape; }
  // Every call is counted, including one that sets the shape already in place.
  void SetShape(CursorShape s) override {
    shape = s;
    ++shapeChanges;
  }

  bool down = false;
  PixelPoint position;
  CursorShape shape = CursorShape::Default;
  int shapeChanges = 0;
};

// Text as boxes: every character is sizePt wide and a line 2 * sizePt high, filled with the
// font colour. Words break at spaces when asked; nothing else is laid out.
class BoxTextRenderer final : public TextRenderer {
 public:
  // The arguments of one Draw call, in the order they arrived.
  struct Call {
    PixelRect rect;
    std::u16string text;
    TextFont font;
    unsigned format;
  };
  void Draw(const PictureView& picture, const PixelRect& rect, std::u16string_view text,
            const TextFont& font, unsigned format) override;
  PixelSize Measure(const PixelRect& rect, std::u16string_view text, const TextFont& font,
                    unsigned format) override;

  std::vector<Call> draws;
  // Counts calls from outside only, since Draw takes its own measuring back out.
  int measures = 0;

 private:
  [[nodiscard]] static std::vector<std::u16string> Lines(const PixelRect& rect,
                                                         std::u16string_view text,
                                                         const TextFont& font, unsigned format);
};

}  // namespace qv::test
