#pragma once
// The vocabulary of a window's description: which controls it has, where, and how each looks.

#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace skingen {

// The four state images of a skin.
enum class State { Normal, Over, Down, Disable };

// How a control is drawn. A caption draws nothing: its text comes from the program.
enum class Look {
  Area,       // a place only (the page origin): nothing drawn
  Caption,    // text on the background
  Button,     // slanted command button with a centred text
  Tab,        // slanted page tab
  Command,    // glyph at the left, text after it (left-aligned, fitted)
  Icon,       // glyph only
  Check,      // square box, text (if any) after it
  Radio,      // hexagonal selector, with an optional legend
  Pill,       // wide radio with a legend (polling rates)
  Slider,     // groove with ticks; the Down image holds the filled groove
  Spin,       // number field with the up and down arrows the engine cuts out of it
  Edit,       // a place for a native edit field
  Dropdown,   // a field with a chevron at the right
  Keycap,     // a keyboard key with a legend or a glyph
  Plate,      // a button label plate with its number badge
  MouseZone,  // a button of the mouse drawing
  Picture,    // a product picture, drawn here too so the skin looks whole without the file
  Stripe,     // a small always-disabled marker
};

enum class Glyph {
  None,
  Minimize,
  Close,
  Plus,
  Pencil,
  Globe,
  Support,
  Folder,
  Chevron,
  Reset,
  Load,
  Save,
  Macro,
  Lighting,
  Tag,
  Gamepad,
  Gauge,
  Keyboard,
  NoneSign,
  WinLogo,
};

struct Control {
  std::string name;
  QRect rect;
  Look look = Look::Button;
  int slant = 0;  // the top edge lies this many pixels right of the bottom edge
  QRect text;     // text rectangle inside rect; null when the text uses the whole rect
  Glyph glyph = Glyph::None;
  QString legend;  // digits or key legends drawn into the picture (never language text)
  int ticks = 0;   // slider: number of steps marked on the groove
  int thumb = 0;   // slider: 0 the up thumb, 1 the down thumb
  int number = 0;  // plate and mouse zone: the mouse button 1..7

  // Modifiers, so a layout line reads C("OK", rect, Look::Button).Slanted(10).
  Control Slanted(int by) const {
    Control c = *this;
    c.slant = by;
    return c;
  }
  Control With(Glyph g) const {
    Control c = *this;
    c.glyph = g;
    return c;
  }
  Control With(const QString& l) const {
    Control c = *this;
    c.legend = l;
    return c;
  }
  Control Steps(int count, int thumbIndex) const {
    Control c = *this;
    c.ticks = count;
    c.thumb = thumbIndex;
    return c;
  }
  // Text starts `indent` pixels into the control, after its box or glyph.
  Control TextAfter(int indent) const {
    Control c = *this;
    c.text = rect.adjusted(indent, 0, 0, 0);
    return c;
  }
  Control TextIn(const QRect& r) const {
    Control c = *this;
    c.text = r;
    return c;
  }
  Control Numbered(int n) const {
    Control c = *this;
    c.number = n;
    return c;
  }
};

inline Control C(std::string name, QRect rect, Look look) {
  Control c;
  c.name = std::move(name);
  c.rect = rect;
  c.look = look;
  return c;
}

struct Window;
// Decoration of a window: everything that is not a control, in the given state. It may look
// at the controls, for instance to join them with leader lines.
using Decor = std::function<void(QPainter&, State, const Window&)>;

struct Window {
  std::string ini;   // description file name
  std::string stem;  // prefix of its image files
  QSize size;
  bool shaped = false;  // chamfered corners, cut by a mask
  Decor decor;
  std::vector<Control> controls;

  Window(std::string iniName, std::string imageStem, QSize pixels, bool cut)
      : ini(std::move(iniName)), stem(std::move(imageStem)), size(pixels), shaped(cut) {}

  [[nodiscard]] const Control* Find(const std::string& name) const {
    for (const Control& c : controls) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }
};

}  // namespace skingen
