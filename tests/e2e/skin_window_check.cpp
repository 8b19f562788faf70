// Compares a grabbed main window with the default skin's pictures for a scale, pixel for pixel:
// every pixel is the same pixel of one of the four state pictures (of the main skin, and of the
// Buttons page at its place; a control shows its state's piece, and a selected tab's slanted
// edge reaches past its box), and the mouse's picture shows the product picture; the boxes
// where texts are drawn and the parts the mask cuts away are left out. At scale 2 the pictures
// are the NAME@2x ones, so a window that shows the 1x pictures enlarged differs nearly
// everywhere.
// Prints the differing pixels and writes them white on black to OUT.png.
// Usage: skin_window_check SHOT.png SKIN_FOLDER SCALE OUT.png
// Exit status: 0 at most kAllowed pixels differ, 1 more differ or the sizes differ, 2 usage or
// unreadable files.

#include <QImage>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "skin/skin_image.h"

namespace {

// Anti-aliasing where a text's edge touches its box may spill a few pixels.
constexpr int kAllowed = 300;

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  [[nodiscard]] bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

struct Control {
  std::string name;
  Box box;
  std::optional<Box> text;
};

struct Layer {
  std::array<std::optional<qv::Bitmap>, 4> states;  // Normal, Over, Down, Disable
  std::optional<qv::Bitmap> mask;
  // The pictures of the two mouse models, shown in the MouseImage control.
  std::array<std::optional<qv::Bitmap>, 2> products;
  std::vector<Control> controls;
  int left = 0, top = 0;  // in the window, in the picture's pixels
};

std::string ScaledName(const std::string& name, int scale) {
  if (scale == 1) return name;
  const std::size_t dot = name.rfind('.');
  return name.substr(0, dot) + "@" + std::to_string(scale) + "x" + name.substr(dot);
}

// The [SCREEN] pictures and [BUTTONPOS] controls of a description, at `scale`.
std::optional<Layer> ReadLayer(const std::filesystem::path& folder, const std::string& file,
                               int scale) {
  std::ifstream in(folder / file);
  if (!in) return std::nullopt;
  Layer layer;
  const std::array<std::string, 4> stateKeys = {"Normal", "Over", "Down", "Disable"};
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (section == "[SCREEN]") {
      const auto picture = qv::LoadSkinImage(folder / ScaledName(value, scale));
      for (std::size_t i = 0; i < stateKeys.size(); ++i) {
        if (key == stateKeys[i]) layer.states[i] = picture;
      }
      if (key == "Mask") layer.mask = picture;
    } else if (section == "[BUTTONPOS]") {
      std::istringstream fields(value);
      Control control;
      std::getline(fields, control.name, ',');
      std::vector<int> n;
      for (std::string f; std::getline(fields, f, ',');) n.push_back(std::stoi(f) * scale);
      if (n.size() < 4) continue;
      control.box = {n[0], n[1], n[2], n[3]};
      // A font after the box: the text is laid out across the box, as in the two labels. A
      // text box after the box (1x1 is none) holds the text.
      if (n.size() == 6 || control.name == "Software Version" ||
          control.name == "Caption Game Profile") {
        control.text = control.box;
      }
      if (n.size() == 8 && (n[6] > scale || n[7] > scale))
        control.text = Box{n[4], n[5], n[6], n[7]};
      layer.controls.push_back(control);
    }
  }
  if (!layer.states[0]) return std::nullopt;
  layer.products = {qv::LoadSkinImage(folder / ScaledName("J52_Mouse.jpg", scale)),
                    qv::LoadSkinImage(folder / ScaledName("J58_Mouse.jpg", scale))};
  return layer;
}

QRgb Rgb(qv::Colour c) {
  return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
              static_cast<int>((c >> 16) & 0xFF));
}

// Whether the window's pixel at (x, y) of the layer is one the layer may show there; nullopt
// when it is left out (a text's box).
std::optional<bool> Matches(const Layer& layer, int x, int y, QRgb shown) {
  for (const Control& c : layer.controls) {
    if (c.text && c.text->Contains(x, y)) return std::nullopt;
    if (c.name == "MouseImage" && c.box.Contains(x, y)) {
      for (const auto& product : layer.products) {
        if (product && Rgb(product->Pixel(x - c.box.left, y - c.box.top)) == shown) return true;
      }
      return false;
    }
  }
  for (const auto& state : layer.states) {
    if (state && Rgb(state->Pixel(x, y)) == shown) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: skin_window_check SHOT.png SKIN_FOLDER SCALE OUT.png\n");
    return 2;
  }
  const QImage shot = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  const std::filesystem::path folder = argv[2];
  const int scale = std::stoi(argv[3]);
  auto main = ReadLayer(folder, "skin_config.ini", scale);
  auto page = ReadLayer(folder, "skin_main_control.ini", scale);
  if (shot.isNull() || !main || !page || !main->mask) {
    std::fprintf(stderr, "the picture or the skin cannot be read\n");
    return 2;
  }
  for (const Control& c : main->controls) {
    if (c.name == "Page position") {
      page->left = c.box.left;
      page->top = c.box.top;
    }
  }
  const qv::Bitmap& normal = *main->states[0];
  if (shot.width() != normal.Width() || shot.height() != normal.Height()) {
    std::printf("the window is %dx%d, the pictures %dx%d\n", shot.width(), shot.height(),
                normal.Width(), normal.Height());
    return 1;
  }
  const int pageWidth = page->states[0]->Width(), pageHeight = page->states[0]->Height();
  QImage out(shot.size(), QImage::Format_RGB32);
  out.fill(Qt::black);
  int compared = 0, differing = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (main->mask->Pixel(x, y) == 0xFFFFFF) continue;  // cut away
      const QRgb shown = shot.pixel(x, y) & 0xFFFFFF;
      const bool onPage = x >= page->left && x < page->left + pageWidth && y >= page->top &&
                          y < page->top + pageHeight;
      const auto same = onPage ? Matches(*page, x - page->left, y - page->top, shown | 0xFF000000)
                               : Matches(*main, x, y, shown | 0xFF000000);
      if (!same) continue;
      ++compared;
      if (!*same) {
        ++differing;
        out.setPixel(x, y, qRgb(255, 255, 255));
      }
    }
  }
  out.save(QString::fromLocal8Bit(argv[4]));
  std::printf("%d of %d compared pixels differ from the scale %d pictures (at most %d)\n",
              differing, compared, scale, kAllowed);
  return differing <= kAllowed ? 0 : 1;
}
