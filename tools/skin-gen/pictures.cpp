/*
 * Draws the bitmaps that go beside the window images: product pictures, keyed slider thumbs and
 * tray icons. Each product picture starts from Canvas and is painted in description coordinates on
 * an image `scale` times larger that carries that device pixel ratio. It ends with DrawFrame's
 * chamfered border, and DrawPicture chooses one by control name. KeyedThumb builds the thumbs from
 * one up-pointing outline that Thumb mirrors or turns for the other directions. TrayIcon snaps its
 * lines to whole pixels at each icon size.
 */
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "glyphs.h"
#include "mouse_shapes.h"
#include "paint_decor.h"
#include "palette.h"

namespace skingen {
namespace {

const MouseShape& MouseOf(int variant) {
  return variant == 1 ? SecondVariantMouse() : FirstVariantMouse();
}

QImage Canvas(QSize size, int scale) {
  QImage image(size * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  QPainter p(&image);
  QLinearGradient back(0, 0, 0, size.height());
  back.setColorAt(0, palette::kPanel.lighter(115));
  back.setColorAt(1, palette::kPanel.darker(130));
  p.fillRect(QRect(QPoint(0, 0), size), back);
  return image;
}

void DrawFrame(QPainter& p, QSize size) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(palette::kPanelEdge, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(Chamfered(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6));
}

}  // namespace

QImage MousePicture(int variant, int scale) {
  QImage image = Canvas(kMousePicture, scale);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  QRadialGradient floor(QPointF(110, 112), 95);
  QColor glow = palette::kHighlight;
  glow.setAlpha(80);
  floor.setColorAt(0, glow);
  floor.setColorAt(1, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(floor);
  p.drawEllipse(QPointF(110, 112), 100, 30);
  // The top view tilted away from the viewer, with its side wall below: a mouse on a desk.
  const MouseShape& mouse = MouseOf(variant);
  // Qt applies these steps to a point in reverse order. The mouse point (110,180) moves to the
  // origin, shrinks to 0.42, turns 34 or 38 degrees, and is squashed to 0.62 height to tilt it
  // away. It is then set down at (110,70).
  QTransform view;
  view.translate(110, 70);
  view.scale(1, 0.62);
  view.rotate(variant == 1 ? 38 : 34);
  view.scale(0.42, 0.42);
  view.translate(-110, -180);
  const QPainterPath top = view.map(mouse.body);
  // The side wall is made of 14 copies of the outline, shifted down 14 to 1 pixels and drawn
  // deepest first. darker(160 + depth * 4) makes the lowest copy the darkest (216) and the one
  // just under the top the lightest (164).
  for (int depth = 14; depth > 0; --depth) {
    p.setBrush(palette::kMouseBody.darker(160 + depth * 4));
    p.drawPath(top.translated(0, depth));
  }
  p.save();
  p.setTransform(view);
  DrawMouse(p, mouse, State::Normal, false);
  p.restore();
  QColor rim = palette::kHighlight;
  rim.setAlpha(170);
  p.setPen(QPen(rim, 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawPath(top);
  DrawFrame(p, kMousePicture);
  return image;
}

QImage WebPicture(int variant, int scale) {
  QImage image = Canvas(kBannerPicture, scale);
  QPainter p(&image);
  DrawGlyph(p, Glyph::Globe, QRectF(10, 8, 28, 28), palette::kHighlight, 1.6);
  DrawLogo(p, QPointF(50, 14), 16);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(palette::kHighlight.darker(150), 1));
  for (int i = 0; i < (variant == 1 ? 3 : 2); ++i) {
    const qreal x = 170 + i * 12;
    p.drawPolyline(QPolygonF({{x, 15}, {x + 7, 22}, {x, 29}}));
  }
  DrawFrame(p, kBannerPicture);
  return image;
}

QImage HintPicture(int variant, int scale) {
  QImage image = Canvas(kBannerPicture, scale);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The receiver, its signal, and the mouse it talks to.
  p.setPen(QPen(palette::kText, 1.4));
  p.setBrush(palette::kControl);
  p.drawRect(QRectF(14, 16, 22, 12));
  p.drawRect(QRectF(36, 18.5, 8, 7));
  p.setPen(QPen(palette::kHighlight, 1.6));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    const qreal r = 8 + i * 7;
    // drawArc takes sixteenths of a degree, so each arc spans -40 to +40 degrees and opens to the
    // right. The radii are 8, 15 and 22 around (58,22).
    p.drawArc(QRectF(58 - r, 22 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
  }
  p.setPen(QPen(palette::kPanelEdge, 1, Qt::DashLine));
  p.drawLine(QPointF(90, 22), QPointF(150, 22));
  p.save();
  p.translate(182, 22);
  p.rotate(90);
  p.scale(0.095, 0.095);
  p.translate(-110, -180);
  DrawMouse(p, MouseOf(variant), State::Over, false);
  p.restore();
  DrawFrame(p, kBannerPicture);
  return image;
}

void DrawPicture(QPainter& p, const std::string& control, const QRect& rect, int variant) {
  // The scale is the device's pixel ratio, rounded. Each picture carries that ratio, so drawImage
  // places it at its description size. Any other control name draws nothing.
  const int scale = qRound(p.device()->devicePixelRatioF());
  if (control == "MouseImage") p.drawImage(rect.topLeft(), MousePicture(variant, scale));
  if (control == "WebImage") p.drawImage(rect.topLeft(), WebPicture(variant, scale));
  if (control == "HintImage") p.drawImage(rect.topLeft(), HintPicture(variant, scale));
}

namespace {

// The up thumb's outline: a pointer with a one-pixel margin of key colour.
QPainterPath UpThumbShape() {
  constexpr qreal w = kThumbShort;
  constexpr qreal h = kThumbLong;
  QPainterPath path;
  // At 15 by 22 the tip is at (7.5,1), the shoulders at y 7.5 and the base at y 21, which leaves
  // one pixel of margin on every side.
  path.addPolygon(QPolygonF({{w / 2, 1}, {w - 1, w / 2}, {w - 1, h - 1}, {1, h - 1}, {1, w / 2}}));
  path.closeSubpath();
  return path;
}

// The thumb drawn over a dark groove, then every pixel less than half covered becomes key.
QImage KeyedThumb(const QPainterPath& shape, QSize size, bool enabled, int scale) {
  // cover records only how much of each pixel the shape covers. art holds the colours, painted
  // over the dark kField groove so that antialiased edge pixels blend toward dark rather than
  // toward the key colour.
  QImage cover(size * scale, QImage::Format_ARGB32_Premultiplied);
  cover.setDevicePixelRatio(scale);
  cover.fill(Qt::transparent);
  QImage art(size * scale, QImage::Format_RGB32);
  art.setDevicePixelRatio(scale);
  art.fill(palette::kField);
  {
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient metal(shape.boundingRect().topLeft(), shape.boundingRect().bottomRight());
    metal.setColorAt(0, enabled ? QColor(214, 222, 228) : QColor(84, 90, 96));
    metal.setColorAt(1, enabled ? QColor(116, 126, 136) : QColor(52, 57, 62));
    p.setPen(QPen(enabled ? palette::kHighlight : palette::kDisabledEdge, 1));
    p.setBrush(metal);
    p.drawPath(shape);
    p.setPen(QPen(enabled ? palette::kHighlight : palette::kDisabledInk, 1.5));
    const QRectF box = shape.boundingRect();
    // The grip line follows the longer side of the bounding box, so it lies along the thumb in all
    // four orientations.
    if (box.height() > box.width()) {
      p.drawLine(QPointF(box.center().x(), box.top() + 8),
                 QPointF(box.center().x(), box.bottom() - 4));
    } else {
      p.drawLine(QPointF(box.left() + 8, box.center().y()),
                 QPointF(box.right() - 4, box.center().y()));
    }
  }
  {
    QPainter p(&cover);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(shape, Qt::black);
  }
  // out is filled in physical pixels and carries no device pixel ratio. The alpha threshold of 128
  // gives each pixel either the art colour or exactly kThumbKey, never a blend of the two.
  QImage out(size * scale, QImage::Format_RGB888);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const bool inside = qAlpha(cover.pixel(x, y)) >= 128;
      out.setPixelColor(x, y, inside ? art.pixelColor(x, y) : palette::kThumbKey);
    }
  }
  return out;
}

}  // namespace

QImage Thumb(int direction, bool enabled, int scale) {
  const QPainterPath up = UpThumbShape();
  const QSize upright(kThumbShort, kThumbLong);
  switch (direction) {
    case 1:  // down: mirrored top to bottom
      // y becomes 22 - y, so the tip moves from (7.5,1) to (7.5,21).
      return KeyedThumb(QTransform(1, 0, 0, -1, 0, kThumbLong).map(up), upright, enabled, scale);
    case 2:  // left: mirrored along the diagonal
      // x and y swap, so the tip moves to (1,7.5) and the image becomes 22 wide and 15 high.
      return KeyedThumb(QTransform(0, 1, 1, 0, 0, 0).map(up), upright.transposed(), enabled, scale);
    case 3:  // right: turned a quarter clockwise
      // (x,y) becomes (22 - y, x), so the tip moves to (21,7.5).
      return KeyedThumb(QTransform(0, 1, -1, 0, kThumbLong, 0).map(up), upright.transposed(),
                        enabled, scale);
    default:
      return KeyedThumb(up, upright, enabled, scale);
  }
}

QImage TrayIcon(int size, bool connected) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  const qreal s = size / 16.0;
  const QColor outline(16, 20, 24);
  // s scales the 16-pixel design, and the pen width comes out as 1 at size 16, 2 at sizes 24 and
  // 32, and 3 at size 48.
  const qreal line = std::max(1.0, std::round(s));
  // Lines fall on pixel centres at every size, so the small icons stay sharp.
  auto crisp = [line](qreal v) { return std::floor(v) + (static_cast<int>(line) % 2 ? 0.5 : 0); };
  // At size 16 the body is 9 by 14 at (3.5,0.5), so the odd 1-pixel pen sits on pixel centres. At
  // size 24 the pen is 2 and the body is 14 by 22 at (5,0), on pixel boundaries.
  const QRectF body(crisp(3.5 * s), crisp(0.5 * s), std::round(9 * s), std::round(15 * s) - 1);
  p.setPen(QPen(outline, line));
  p.setBrush(connected ? palette::kHighlight : QColor(128, 134, 140));
  p.drawRoundedRect(body, 4.2 * s, 4.2 * s);
  const qreal seam = crisp(6.5 * s);
  const qreal middle = crisp(body.center().x());
  p.drawLine(QPointF(body.left(), seam), QPointF(body.right(), seam));
  p.drawLine(QPointF(middle, body.top()), QPointF(middle, seam));
  if (!connected) {
    // A red no-entry badge in the lower right corner: the receiver is gone.
    const qreal d = std::round(9 * s);
    // At size 16 the badge is 9 pixels wide with its top-left at (6.5,6.5), which puts it against
    // the lower right corner.
    const QRectF badge(size - d - 0.5, size - d - 0.5, d, d);
    p.setPen(QPen(outline, line));
    p.setBrush(QColor(222, 44, 44));
    p.drawEllipse(badge);
    // At size 16 the cross is aliased and drawn with a 1-pixel pen so its arms stay solid single
    // pixels. Larger sizes use an antialiased pen of 1.6 times the scale.
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    p.setPen(QPen(Qt::white, size > 16 ? std::round(1.6 * s) : 1.0, Qt::SolidLine, Qt::SquareCap));
    const qreal arm = std::round(2.2 * s);
    const QPointF c = badge.center();
    p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    p.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
  }
  return image;
}

}  // namespace skingen
