/*
 * Writes a skin to disk: each window's state images, its mask and its description file, plus
 * thumbs, product pictures, tray and app icons and a preview. RenderState paints a window's decor
 * and then its controls, and RenderMask fills the window's outline. Every Write function stops at
 * the first file that fails and returns its path, or returns an empty string once all files are
 * written. Images, masks, thumbs and product pictures are written once per scale in
 * kPictureScales.
 */
#include "skin_output.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <array>
#include <sstream>

#include "image_files.h"
#include "paint_controls.h"
#include "paint_decor.h"
#include "palette.h"
#include "pictures.h"

namespace skingen {
namespace {

constexpr int kJpegQuality = 95;
// At twice the resolution a JPEG's block noise is half as large on the screen: a lower quality
// looks the same and keeps the larger pictures small.
constexpr int kJpegQualityAt2x = 90;

int JpegQuality(int scale) {
  return scale == 1 ? kJpegQuality : kJpegQualityAt2x;
}

// The 1x masks stay as they always were; the larger ones are two-colour 8-bit bitmaps, a third
// of the size, which every mask reader takes as well.
bool WriteMask(const QImage& mask, int scale, const QString& path) {
  if (scale == 1) return WriteBmp24(mask, path);
  return WriteBmp8TwoColour(mask, palette::kMaskInside, palette::kMaskOutside, path);
}

struct StateFile {
  State state;
  const char* key;
  const char* suffix;
};
// key names the [SCREEN] entry and suffix ends the image file name. The array order sets the order
// of both the files and the entries.
constexpr std::array<StateFile, 4> kStateFiles = {{{State::Normal, "Normal", "normal"},
                                                   {State::Over, "Over", "over"},
                                                   {State::Down, "Down", "down"},
                                                   {State::Disable, "Disable", "disable"}}};

QString ImageName(const Window& w, const char* suffix) {
  return QString::fromStdString(w.stem) + "_" + suffix + ".jpg";
}

QString MaskName(const Window& w) {
  return QString::fromStdString(w.stem) + "_mask.bmp";
}

std::string Entry(const Control& c) {
  std::ostringstream out;
  const QRect& r = c.rect;
  // A line holds the name, x, y, width and height. It is followed by the text rectangle's four
  // numbers if there is one, otherwise by the slant and a 0 if the slant is non-zero. "Btn1" at
  // (10,20), 30x40, with neither gives "Btn1,10,20,30,40".
  out << c.name << ',' << r.x() << ',' << r.y() << ',' << r.width() << ',' << r.height();
  if (!c.text.isNull()) {
    out << ',' << c.text.x() << ',' << c.text.y() << ',' << c.text.width() << ','
        << c.text.height();
  } else if (c.slant != 0) {
    out << ',' << c.slant << ",0";
  }
  return out.str();
}

bool WriteText(const QString& path, const std::string& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const auto size = static_cast<qint64>(text.size());
  // Success needs every byte written. An empty text writes 0 bytes and counts as written.
  return file.write(text.data(), size) == size;
}

// A picture of `size` description pixels at `scale`: a painter on it draws in description
// coordinates, and Qt lays the shapes out on the finer grid.
QImage ScaledCanvas(QSize size, int scale, QImage::Format format) {
  QImage image(size * scale, format);
  image.setDevicePixelRatio(scale);
  return image;
}

}  // namespace

QString ScaledName(const QString& name, int scale) {
  if (scale == 1) return name;
  const qsizetype dot = name.lastIndexOf('.');
  const QString suffix = QString("@%1x").arg(scale);
  return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

QImage RenderState(const Window& window, State state, int scale) {
  QImage image = ScaledCanvas(window.size, scale, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  // The decor is painted first so the controls land on top of the background.
  window.decor(p, state, window);
  for (const Control& c : window.controls) PaintControl(p, c, state);
  return image;
}

QImage RenderMask(const Window& window, int scale) {
  QImage mask = ScaledCanvas(window.size, scale, QImage::Format_RGB888);
  mask.fill(palette::kMaskOutside);
  QPainter p(&mask);
  // With antialiasing off, every pixel is exactly one of the two mask colours, with no blended
  // edge.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(palette::kMaskInside);
  p.drawPolygon(WindowOutline(window.size));
  return mask;
}

std::string DescriptionText(const Window& w) {
  std::ostringstream out;
  out << "; QV217R default skin. Drawn by tools/skin-gen: change the layout there and run "
         "scripts/gen-skin.\n\n";
  out << "[SCREEN]\n";
  for (const StateFile& f : kStateFiles) {
    out << f.key << '=' << ImageName(w, f.suffix).toStdString() << '\n';
  }
  if (w.shaped) out << "Mask=" << MaskName(w).toStdString() << '\n';
  out << "\n[BUTTONPOS]\n";
  int key = 1;
  // Keys count from 1 in the order of window.controls.
  for (const Control& c : w.controls) out << key++ << '=' << Entry(c) << '\n';
  return out.str();
}

QString WriteWindow(const Window& window, const QString& skinDir) {
  // All image and mask files, at every scale, are written before the description file.
  for (const int scale : kPictureScales) {
    for (const StateFile& f : kStateFiles) {
      const QString path = skinDir + "/" + ScaledName(ImageName(window, f.suffix), scale);
      if (!WriteJpeg(RenderState(window, f.state, scale), path, JpegQuality(scale))) return path;
    }
    if (window.shaped) {
      const QString path = skinDir + "/" + ScaledName(MaskName(window), scale);
      if (!WriteMask(RenderMask(window, scale), scale, path)) return path;
    }
  }
  const QString ini = skinDir + "/" + QString::fromStdString(window.ini);
  if (!WriteText(ini, DescriptionText(window))) return ini;
  return {};
}

QString WriteThumbs(const QString& skinDir) {
  const std::array<const char*, 4> names = {"up", "down", "left", "right"};
  for (int direction = 0; direction < 4; ++direction) {
    for (const bool enabled : {true, false}) {
      const QString name = QString("scroll_arrow_") + names[static_cast<std::size_t>(direction)] +
                           (enabled ? "" : "_dis") + ".bmp";
      for (const int scale : kPictureScales) {
        const QString path = skinDir + "/" + ScaledName(name, scale);
        if (!WriteBmp24(Thumb(direction, enabled, scale), path)) return path;
      }
    }
  }
  return {};
}

QString WriteProductPictures(const QString& skinDir) {
  for (const int variant : {0, 1}) {
    const QString prefix = skinDir + (variant == 1 ? "/J58_" : "/J52_");
    for (const int scale : kPictureScales) {
      const std::array<std::pair<QString, QImage>, 3> pictures = {
          {{ScaledName(prefix + "Mouse.jpg", scale), MousePicture(variant, scale)},
           {ScaledName(prefix + "Web.jpg", scale), WebPicture(variant, scale)},
           {ScaledName(prefix + "Hint.jpg", scale), HintPicture(variant, scale)}}};
      for (const auto& [path, image] : pictures) {
        if (!WriteJpeg(image, path, JpegQuality(scale))) return path;
      }
    }
  }
  return {};
}

QString WriteTrayIcons(const QString& dataDir) {
  for (const bool connected : {true, false}) {
    std::vector<QImage> sizes;
    // Each .ico holds the 16, 24, 32 and 48 pixel icons. One file is written for the connected
    // state and one for the unplugged state.
    for (const int size : {16, 24, 32, 48}) sizes.push_back(TrayIcon(size, connected));
    const QString path = dataDir + (connected ? "/Icon.ico" : "/IconUnplug.ico");
    if (!WriteIco(sizes, path)) return path;
  }
  return {};
}

QString WriteAppIcons(const QString& dataDir, const QString& appId) {
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QString("%1/icons/hicolor/%2x%2/apps").arg(dataDir).arg(size);
    const QString path = folder + "/" + appId + ".png";
    // For size 48 the folder is dataDir/icons/hicolor/48x48/apps, and mkpath creates any missing
    // folders. The connected tray drawing serves as the app icon.
    if (!QDir().mkpath(folder) || !TrayIcon(size, true).save(path, "PNG")) return path;
  }
  return {};
}

QString WritePreview(const std::vector<Window>& windows, const QString& path) {
  // The first window is the frame and the second is its page. The page's Normal image is placed at
  // the frame's "Page position" control, or left out if the frame has no such control.
  const Window& frame = windows.front();
  const Window& page = windows.at(1);
  QImage picture = RenderState(frame, State::Normal);
  const Control* place = frame.Find("Page position");
  QPainter p(&picture);
  if (place != nullptr) p.drawImage(place->rect.topLeft(), RenderState(page, State::Normal));
  // Ending the painter completes the drawing before the image is converted and read.
  p.end();
  // Outside the mask the window does not exist: show it transparent.
  QImage shaped = picture.convertToFormat(QImage::Format_ARGB32);
  const QImage mask = RenderMask(frame);
  for (int y = 0; y < shaped.height(); ++y) {
    for (int x = 0; x < shaped.width(); ++x) {
      // Both images are rendered from the frame at the default scale, so their coordinates match.
      // Every pixel whose mask colour is exactly kMaskOutside becomes fully transparent.
      if (mask.pixelColor(x, y) == palette::kMaskOutside) shaped.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  return shaped.save(path, "PNG") ? QString() : path;
}

}  // namespace skingen
