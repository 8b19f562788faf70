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

class SkinHarness {
 public:
  // `screen` holds the "SCREEN" section's lines; the default names all four state images.
  explicit SkinHarness(const std::vector<std::string>& buttonPos,
                       const std::string& screen =
                           "Normal=normal.bmp\nOver=over.bmp\n"
                           "Down=down.bmp\nDisable=disable.bmp\n");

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

  // Read through the view, as the screen reads it.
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
  std::unique_ptr<TSkin> skin_;
};

}  // namespace qv::test
