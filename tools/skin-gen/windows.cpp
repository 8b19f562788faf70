// The layout of every window of the default skin: one line per control, in the order the
// description file lists them (which decides overlaps). Move or resize a control here and run
// scripts/gen-skin; the pictures, the cut-outs and the description files follow.

#include "windows.h"

#include "mouse_shapes.h"
#include "paint_decor.h"
#include "pictures.h"

namespace skingen {
namespace {

constexpr QSize kMainSize{1040, 640};
// Each page window is built at this rectangle's size, 762x476, so it fills the slot exactly; the
// frame's left panel shares its top and height, both ending at y 562.
constexpr QRect kPageRect{262, 86, 762, 476};  // "Page position"; every page has its size
// Used by every window built through SetupDialog; the message box and the profile dialog set their
// own sizes.
constexpr QSize kDialogSize{640, 290};

// A label plate: the number badge at the left, the function's name after it.
Control Plate(int n, QRect r) {
  // The text offset follows the plate's height, so the 38-pixel plates below get TextAfter(36). n
  // gives both the name (Btn1 to Btn7) and Numbered(n), which Zone also sets for the same n.
  return C("Btn" + std::to_string(n), r, Look::Plate).TextAfter(r.height() - 2).Numbered(n);
}

// A button of the mouse drawing. It acts with its plate but shows no text: a one-pixel text
// rectangle at its corner keeps the label off the drawing.
Control Zone(const MouseShape& mouse, QPoint origin, int n) {
  // Uses the same mouse and origin that ButtonsPageDecor draws from, so each zone lands on its
  // part of the picture.
  const QRect r = ButtonZone(mouse, origin, n);
  return C("BtnExt" + std::to_string(n), r, Look::MouseZone)
      .TextIn(QRect(r.topLeft(), QSize(1, 1)))
      .Numbered(n);
}

// The fourth Window argument is true here and in the dialogs, false for the pages, which are built
// at kPageRect's size.
Window MainFrame() {
  Window w("skin_config.ini", "config", kMainSize, true);
  w.decor = FrameDecor(Backdrop().Panels({{16, 86, 232, 476}}));
  // Listing order decides overlaps. The five profile rows are 48 pixels apart, from y 134 to 326,
  // each a 6-pixel stripe at x 26 and then its button at x 36. The bottom row at y 580 runs from
  // Reset (24 to 270) to BUTTON_CANCEL (888 to 1004) without overlap.
  w.controls = {
      C("Page position", kPageRect, Look::Area),
      C("Software Version", {34, 50, 214, 20}, Look::Caption),
      C("Buttons", {288, 36, 196, 38}, Look::Tab).Slanted(14),
      C("Sensitivity", {494, 36, 190, 38}, Look::Tab).Slanted(14),
      C("Help", {696, 36, 190, 38}, Look::Tab).Slanted(14),
      C("Macro", {898, 36, 52, 38}, Look::Tab).Slanted(14).With(Glyph::Macro),
      C("Mode Settings", {962, 36, 52, 38}, Look::Tab).Slanted(14).With(Glyph::Lighting),
      C("WWW", {770, 5, 27, 27}, Look::Icon).With(Glyph::Globe),
      C("Language", {806, 5, 156, 27}, Look::Button).Slanted(8),
      C("BUTTON_MIN", {970, 5, 27, 27}, Look::Icon).With(Glyph::Minimize),
      C("BUTTON_EXIT", {1002, 5, 27, 27}, Look::Icon).With(Glyph::Close),
      C("Caption Game Profile", {28, 94, 150, 30}, Look::Caption),
      C("Create", {184, 96, 26, 26}, Look::Icon).With(Glyph::Plus),
      C("Edit", {214, 96, 26, 26}, Look::Icon).With(Glyph::Pencil),
      C("Profile 1 name", {26, 134, 6, 40}, Look::Stripe),
      C("Profile1", {36, 134, 196, 40}, Look::Button).Slanted(10),
      C("Profile 2 name", {26, 182, 6, 40}, Look::Stripe),
      C("Profile2", {36, 182, 196, 40}, Look::Button).Slanted(10),
      C("Profile 3 name", {26, 230, 6, 40}, Look::Stripe),
      C("Profile3", {36, 230, 196, 40}, Look::Button).Slanted(10),
      C("Profile 4 name", {26, 278, 6, 40}, Look::Stripe),
      C("Profile4", {36, 278, 196, 40}, Look::Button).Slanted(10),
      C("Profile 5 name", {26, 326, 6, 40}, Look::Stripe),
      C("Profile5", {36, 326, 196, 40}, Look::Button).Slanted(10),
      C("MouseImage", {QPoint(22, 396), kMousePicture}, Look::Picture),
      C("Reset", {24, 580, 246, 40}, Look::Command).With(Glyph::Reset).TextAfter(38),
      C("Load", {276, 580, 176, 40}, Look::Command).With(Glyph::Load).TextAfter(38),
      C("Save", {458, 580, 176, 40}, Look::Command).With(Glyph::Save).TextAfter(38),
      C("BUTTON_OK", {640, 580, 116, 40}, Look::Button).Slanted(10),
      C("BUTTON_APPLY", {764, 580, 116, 40}, Look::Button).Slanted(10),
      C("BUTTON_CANCEL", {888, 580, 116, 40}, Look::Button).Slanted(10),
  };
  return w;
}

// The Buttons page of a variant: the mouse, its seven buttons, and a plate for each.
Window ButtonsPage(const std::string& ini, const std::string& stem, const MouseShape& mouse,
                   QPoint origin, const std::vector<std::pair<int, QRect>>& plates) {
  Window w(ini, stem, kPageRect.size(), false);
  w.decor = ButtonsPageDecor(mouse, origin);
  // Plates go in before zones, so in the description every zone follows every plate.
  for (const auto& [n, rect] : plates) w.controls.push_back(Plate(n, rect));
  // There are always seven zones, numbered 1 to 7, whatever the plate list holds; each plate list
  // below uses each number once.
  for (int n = 1; n <= 7; ++n) w.controls.push_back(Zone(mouse, origin, n));
  return w;
}

Window FirstButtonsPage() {
  // Origin {271, 58} puts the mouse between the plate columns at x 16 to 256 and 506 to 746. Rows
  // are 80 pixels apart from y 70.
  return ButtonsPage("skin_main_control.ini", "main_control", FirstVariantMouse(), {271, 58},
                     {{1, {16, 70, 240, 38}},
                      {6, {16, 150, 240, 38}},
                      {5, {16, 230, 240, 38}},
                      {4, {16, 310, 240, 38}},
                      {2, {506, 70, 240, 38}},
                      {3, {506, 150, 240, 38}},
                      {7, {506, 230, 240, 38}}});
}

Window SecondButtonsPage() {
  // Same origin and columns as the first page, but five plates on the left, 72 pixels apart from y
  // 44, and only buttons 2 and 3 on the right.
  return ButtonsPage("skin_l_main_control.ini", "l_main_control", SecondVariantMouse(), {271, 58},
                     {{1, {16, 44, 240, 38}},
                      {6, {16, 116, 240, 38}},
                      {7, {16, 188, 240, 38}},
                      {5, {16, 260, 240, 38}},
                      {4, {16, 332, 240, 38}},
                      {2, {506, 100, 240, 38}},
                      {3, {506, 172, 240, 38}}});
}

// One DPI level: the radio that makes it the starting level, its check box, its step slider.
void AddDpiRow(Window& w, int n, int top) {
  const std::string level = std::to_string(n);
  w.controls.push_back(
      C("Mode" + level, {28, top, 50, 44}, Look::Radio).With(QString::fromStdString(level)));
  // Rows are 44 pixels tall: the 24-pixel box at top + 10 and the 22-pixel slider at top + 11 are
  // both centred on the radio.
  w.controls.push_back(C("DPICheck" + level, {90, top + 10, 24, 24}, Look::Check));
  w.controls.push_back(C("DPI" + level, {126, top + 11, 230, 22}, Look::Slider).Steps(3, 0));
}

// A pointer setting: its caption, the slow and fast ends, the slider and its number.
void AddSpeedRow(Window& w, const std::string& caption, const std::string& slider,
                 const std::string& spin, int top, int left, int steps) {
  w.controls.push_back(C(caption, {400, top, 300, 24}, Look::Caption));
  // The end captions split the slider's width, less a gap. For left 400 the value is (666 - 400) /
  // 2 - 4 = 129, giving 400 to 529 and 537 to 666; for left 434 it is 112.
  const int end = (666 - left) / 2 - 4;  // width of each end's caption
  w.controls.push_back(C(caption + " slow", {left, top + 26, end, 18}, Look::Caption));
  w.controls.push_back(C(caption + " fast", {666 - end, top + 26, end, 18}, Look::Caption));
  // The slider runs from left to x 666. The 28-pixel spin at top + 43 shares its centre line, top
  // + 57, with the 22-pixel slider at top + 46.
  w.controls.push_back(C(slider, {left, top + 46, 666 - left, 22}, Look::Slider).Steps(steps, 1));
  w.controls.push_back(C(spin, {676, top + 43, 58, 28}, Look::Spin));
}

Window SensitivityPage() {
  Window w("skin_sensitivity.ini", "sensitivity", kPageRect.size(), false);
  w.decor = PageDecor(Backdrop().Panels({{12, 12, 360, 452}, {384, 12, 366, 452}}));
  for (int n = 1; n <= 6; ++n) AddDpiRow(w, n, 40 + (n - 1) * 66);
  w.controls.push_back(C("Caption Polling Rate", {400, 22, 330, 24}, Look::Caption));
  const char* const rates[] = {"125", "250", "500", "1000"};
  for (int i = 0; i < 4; ++i) {
    w.controls.push_back(
        C(std::string(rates[i]) + "Hz", {400 + i * 86, 52, 76, 36}, Look::Pill).With(rates[i]));
  }
  // Each speed row spans about 72 pixels from its top, so the rows at 104, 224 and 308 leave room
  // for the check box at 184.
  AddSpeedRow(w, "Caption Pointer Speed", "Slider Pointer Speed", "Spin Pointer Speed", 104, 400,
              11);
  w.controls.push_back(
      C("Enhance pointer precision", {400, 184, 334, 28}, Look::Check).TextAfter(30));
  AddSpeedRow(w, "Caption Double Click Speed", "Slider Double Click Speed",
              "Spin Double Click Speed", 224, 400, 11);
  // Scroll speed starts at x 434, not 400, which leaves room for the 28-pixel radio at x 398 to
  // 426 beside its slider.
  AddSpeedRow(w, "Caption Scroll speed", "Scroll speed", "Spin scroll speed", 308, 434, 10);
  w.controls.push_back(C("Radio scrollspeed_ON_OFF", {398, 352, 28, 28}, Look::Radio));
  w.controls.push_back(C("Radio one page", {400, 392, 334, 28}, Look::Check).TextAfter(30));
  return w;
}

Window HelpPage() {
  Window w("skin_help_control.ini", "help_control", kPageRect.size(), false);
  w.decor = PageDecor(Backdrop().Panels({{12, 12, 738, 130}, {12, 154, 738, 310}}).Logo());
  w.controls = {
      C("Caption SwHw Information", {28, 22, 700, 30}, Look::Caption),
      C("Firmware Version", {28, 62, 520, 28}, Look::Caption),
      C("Software Version", {28, 96, 520, 28}, Look::Caption),
      C("MouseImage", {QPoint(28, 172), kMousePicture}, Look::Picture),
      C("Online", {276, 172, 44, 44}, Look::Icon).With(Glyph::Support),
      C("HintImage", {QPoint(332, 172), kBannerPicture}, Look::Picture),
      C("WWW", {276, 234, 44, 44}, Look::Icon).With(Glyph::Globe),
      C("WebImage", {QPoint(332, 234), kBannerPicture}, Look::Picture),
  };
  return w;
}

Window MessageBox() {
  Window w("skin_message.ini", "message", {520, 240}, true);
  w.decor = DialogDecor(Backdrop().Panels({{16, 64, 488, 108}}));
  w.controls = {
      C("Caption Title", {24, 14, 420, 32}, Look::Caption),
      C("BUTTON_EXIT", {476, 14, 28, 28}, Look::Icon).With(Glyph::Close),
      C("Message", {24, 68, 472, 100}, Look::Caption),
      C("BUTTON_OK", {120, 186, 130, 38}, Look::Button).Slanted(10),
      C("BUTTON_CANCEL", {270, 186, 130, 38}, Look::Button).Slanted(10),
  };
  return w;
}

// The parts every mode of the setup window shares: title, close, confirm and cancel.
Window SetupDialog(const std::string& ini, const std::string& stem, const Backdrop& backdrop) {
  // Both callers append their own controls after these four, so the shared ones come first in each
  // setup description.
  Window w(ini, stem, kDialogSize, true);
  w.decor = DialogDecor(backdrop);
  w.controls = {
      C("Caption Title", {24, 14, 520, 32}, Look::Caption),
      C("Exit", {588, 14, 28, 28}, Look::Icon).With(Glyph::Close),
      C("OK", {176, 236, 130, 38}, Look::Button).Slanted(10),
      C("Cancel", {334, 236, 130, 38}, Look::Button).Slanted(10),
  };
  return w;
}

Window ShortcutDialog() {
  Window w = SetupDialog("skin_shortcut.ini", "shortcut",
                         Backdrop().Marks({{Glyph::Keyboard, {24, 156, 28, 28}}}));
  // Keycaps sit 12 pixels apart from x 24. The last ends at 616, the right edge shared with Single
  // Key (64 + 552) and Exit (588 + 28).
  const std::vector<Control> keys = {
      C("None", {24, 72, 96, 56}, Look::Keycap).With(Glyph::NoneSign),
      C("Ctrl", {132, 72, 112, 56}, Look::Keycap).With(QString("CTRL")),
      C("Shift", {256, 72, 120, 56}, Look::Keycap).With(QString("SHIFT")),
      C("Alt", {388, 72, 100, 56}, Look::Keycap).With(QString("ALT")),
      C("Win+", {500, 72, 116, 56}, Look::Keycap).With(Glyph::WinLogo),
      C("Single Key", {64, 150, 552, 40}, Look::Edit),
  };
  w.controls.insert(w.controls.end(), keys.begin(), keys.end());
  return w;
}

// The repeat dialogs: what to repeat (a list or a captured key), the speed, the count.
Window RepeatDialog(const std::string& ini, const std::string& stem, Look what) {
  Window w = SetupDialog(ini, stem, Backdrop().Marks({{Glyph::Gauge, {500, 78, 28, 28}}}));
  // The caller picks the look: Dropdown for fire_click, Edit for fire_button.
  Control btn = C("btn", {196, 72, 240, 38}, what);
  // With a dropdown the text area shrinks to 206 of the 240 pixels, leaving the right 34 outside
  // it.
  if (what == Look::Dropdown) btn = btn.TextIn({196, 72, 206, 38});
  const std::vector<Control> rest = {
      C("Caption Button", {24, 74, 164, 34}, Look::Caption),
      btn,
      C("speed", {540, 72, 76, 38}, Look::Edit),
      C("Caption Times", {24, 122, 164, 34}, Look::Caption),
      C("times", {196, 120, 76, 38}, Look::Edit),
      C("Caption Times Hint", {24, 170, 592, 46}, Look::Caption),
  };
  w.controls.insert(w.controls.end(), rest.begin(), rest.end());
  return w;
}

Window ProfileDialog() {
  Window w("skin_profile.ini", "profile", {560, 236}, true);
  w.decor =
      DialogDecor(Backdrop()
                      .Marks({{Glyph::Tag, {24, 78, 28, 28}}, {Glyph::Gamepad, {24, 126, 28, 28}}})
                      .Logo());
  // The path edit and its folder button end at 536, where the name edit and Exit end; the tag and
  // gamepad marks sit left of those two rows.
  w.controls = {
      C("Exit", {508, 14, 28, 28}, Look::Icon).With(Glyph::Close),
      C("Profile name", {64, 72, 472, 38}, Look::Edit),
      C("Gaming path to executeable", {64, 120, 424, 38}, Look::Edit),
      C("browser1", {498, 120, 38, 38}, Look::Icon).With(Glyph::Folder),
      C("OK", {130, 180, 130, 38}, Look::Button).Slanted(10),
      C("Cancel", {290, 180, 130, 38}, Look::Button).Slanted(10),
  };
  return w;
}

}  // namespace

std::vector<Window> AllWindows() {
  // The two repeat dialogs come from one builder and differ only in their file names and the look
  // of their btn control.
  return {MainFrame(),
          FirstButtonsPage(),
          SecondButtonsPage(),
          SensitivityPage(),
          HelpPage(),
          MessageBox(),
          ShortcutDialog(),
          RepeatDialog("skin_fire_click.ini", "fire_click", Look::Dropdown),
          RepeatDialog("skin_fire_button.ini", "fire_button", Look::Edit),
          ProfileDialog()};
}

}  // namespace skingen
