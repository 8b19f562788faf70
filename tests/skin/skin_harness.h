#pragma once
// A small skin built in the test: four solid state pictures, thumbs, a description file with
// the given "BUTTONPOS" lines, and the fakes around it.

#include <memory>
#include <string>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_fakes.h"
#include "support/virtual_clock.h"

namespace qv::test {

inline constexpr Colour kNormal = 0x000080;
inline constexpr Colour kOver = 0x008000;
inline constexpr Colour kDown = 0x800000;
inline constexpr Colour kDisable = 0x404040;
inline constexpr Colour kThumb = 0x00FFFF;
inline constexpr Colour kThumbKey = 0xFF00FF;
inline constexpr int kSkinWidth = 200;
inline constexpr int kSkinHeight = 100;
inline constexpr int kThumbW = 10;
inline constexpr int kThumbH = 6;
// The @2x state pictures' colours, so a test sees which file a scale took.
inline constexpr Colour kNormal2x = 0x0000C0;
inline constexpr Colour kOver2x = 0x00C000;
inline constexpr Colour kDown2x = 0xC00000;

inline const std::string kDefaultScreen =
    "Normal=normal.bmp\nOver=over.bmp\nDown=down.bmp\nDisable=disable.bmp\n";

class SkinHarness {
 public:
  // `screen` holds the "SCREEN" section's lines; the default names all four state images.
  explicit SkinHarness(const std::vector<std::string>& buttonPos,
                       const std::string& screen = kDefaultScreen, double scale = 1.0);
  // The same skin with @2x pictures beside the 1x ones (state pictures in their @2x colours,
  // thumbs at twice the size), on a window of `scale`.
  struct WithDoubles {
    double scale = 1.0;
  };
  SkinHarness(const std::vector<std::string>& buttonPos, WithDoubles doubles);

  TSkin& Skin() { return *skin_; }
  [[nodiscard]] bool Created() const { return skin_ != nullptr; }
  FakeImageView& View() { return *window.views.at(0); }
  void Destroy() { skin_.reset(); }

  // Mouse events as the image view delivers them: each carries the button state the cursor
  // has when it is made.
  void Move(int x, int y) { Event(ImageMouseEvent::Move, x, y); }
  void Press(int x, int y) {
    cursor.down = true;
    Event(ImageMouseEvent::Down, x, y);
  }
  void Release(int x, int y) {
    cursor.down = false;
    Event(ImageMouseEvent::Up, x, y);
  }
  void Click(int x, int y) {
    Move(x, y);
    Press(x, y);
    Release(x, y);
  }
  void Event(ImageMouseEvent e, int x, int y) { View().mouse(e, x, y, cursor.down); }

  // Read through the view, as the screen reads it: pixels of the composed picture.
  [[nodiscard]] Colour Shown(int x, int y) {
    const PictureView& p = View().picture_;
    const std::uint8_t* px = p.bits + static_cast<std::ptrdiff_t>(y) * p.stride + x * 3;
    return static_cast<Colour>(px[2]) | static_cast<Colour>(px[1]) << 8 |
           static_cast<Colour>(px[0]) << 16;
  }

  SkinFolder folder;
  FakeWindow window;
  FakeCursor cursor;
  BoxTextRenderer text;
  VirtualClock clock;
  std::vector<std::string> clicks;  // names delivered to the click handler
  std::function<void(TSkin&, TSkinButton&)> onClick;

 private:
  void Create();
  std::unique_ptr<TSkin> skin_;
};

}  // namespace qv::test
