#pragma once
// One control of a skin: a named rectangle with a kind, state flags, fonts and, for spins and
// sliders, the sub-parts that take the mouse.

#include <string>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"

namespace qv {

enum TSkinButtonKind { bkButton, bkCheck, bkSpin, bkSlider };

// Where a control's text sits; a fitted caption also takes the mouse from that side.
enum class Align { Left, Centre, Right };

// The pointer as a skin sees it: where, whether the primary button is down, and whether the
// owner window is the active one (an inactive window neither presses nor hovers).
struct MouseSample {
  int x = 0;
  int y = 0;
  bool down = false;
  bool active = false;
};

// Which of the skin's two thumb pictures a slider shows: up or down on a horizontal track,
// left or right on a vertical one.
enum class ThumbFacing { UpOrLeft, DownOrRight };

struct TSkinFontSpec {
  int size = 8;
  unsigned style = 0;  // FontStyleFlag bits
  Colour colour = 0;
  friend bool operator==(const TSkinFontSpec&, const TSkinFontSpec&) = default;
};

struct TSkinPart {
  PixelRect rect;
  bool Hover = false;    // the mouse is over the part
  bool Pressed = false;  // the button went down on the part and the mouse is over it
  bool Held = false;     // the part holds the press until the button is released
  bool Clicked = false;  // a click waits to be delivered
};

// A control's parts; a spin's or slider's sub-part may hold the press (CapturedPart).
enum class SkinPartId { None, Main, ValueBox, UpArrow, DownArrow, Thumb, Track };

// Thumb images, in the order the skin folder is read.
enum ThumbImageIndex {
  kThumbUp,
  kThumbUpDisabled,
  kThumbDown,
  kThumbDownDisabled,
  kThumbLeft,
  kThumbLeftDisabled,
  kThumbRight,
  kThumbRightDisabled,
  kThumbImageCount
};

struct TSkinButton {
  std::string Name;
  std::u16string Text;
  TSkinButtonKind Kind = bkButton;
  bool Enabled = true;
  bool Visible = true;
  // Only marks where something else goes (a page of the window): it is never painted, so its
  // skin keeps no state pictures under it.
  bool Placeholder = false;
  bool Checked = false;
  int Group = -1;
  Colour BackColor = 0xFFFFFF;
  Colour TextColor = 0;
  qv::Align Align = qv::Align::Left;
  bool WordWrap = false;
  bool FitText = false;
  TSkinFontSpec NormalFont, OverFont, DownFont, DisableFont;
  PixelRect BaseRect;
  PixelRect TextRect;
  int SlantX = 0;
  int SlantY = 0;
  TSkinPart MainPart;
  SkinPartId CapturedPart = SkinPartId::None;
  bool NeedsRepaint = false;
  int Min = -1;
  int Max = -1;
  int Value = -1;
  TSkinPart ValueBox, UpArrow, DownArrow;  // spin
  bool Reversed = false;                   // slider
  bool Vertical = false;
  bool HasThumb = true;
  int ThumbIndex = 0;  // 0 up, 1 down, 2 left, 3 right
  PixelPoint ThumbPos;
  TSkinPart Thumb, Track;
  std::string LinkedName;
  PixelRect LinkedRect;

  // nullptr for None.
  [[nodiscard]] TSkinPart* Part(SkinPartId id);
};

}  // namespace qv
