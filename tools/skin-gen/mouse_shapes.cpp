/*
 * Defines the two mouse outlines as Qt paths in a 220 x 360 frame and paints them in any of the
 * four states. Each Make function fills in a body, seven button shapes, number anchors, seam lines
 * and a light strip, and each public accessor builds its mouse once in a function-local static and
 * hands out a reference to it. ButtonZone turns one button's path into a whole-pixel rectangle on
 * the page; DrawMouse paints the body, details, light and buttons and, when asked, numbered badges
 * at the anchors, all inside save and restore so the caller's painter state is kept.
 */
#include "mouse_shapes.h"

#include <QPainter>

#include "glyphs.h"
#include "palette.h"

namespace skingen {
namespace {

// One pixel inside kNumberRing, so a leader line ending on the ring stops just short of the badge.
constexpr qreal kNumberRadius = 7.5;

QPainterPath RoundedBox(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(points));
  path.closeSubpath();
  return path;
}

// The body cut to an axis-aligned box: a main button follows the body's outline on its outer side
// and the box's straight edges elsewhere.
QPainterPath Clip(const QPainterPath& body, const QRectF& box) {
  QPainterPath rect;
  rect.addRect(box);
  return body.intersected(rect);
}

// A body of six cubic segments, mirrored about x = 110, that starts and ends at the nose (110, 2).
MouseShape MakeFirstVariant() {
  MouseShape m;
  m.body.moveTo(110, 2);
  m.body.cubicTo(160, 2, 196, 24, 200, 100);
  m.body.cubicTo(203, 160, 192, 200, 198, 240);
  m.body.cubicTo(206, 300, 180, 356, 110, 358);
  m.body.cubicTo(40, 356, 14, 300, 22, 240);
  m.body.cubicTo(28, 200, 17, 160, 20, 100);
  m.body.cubicTo(24, 24, 60, 2, 110, 2);
  // Body clipped to x 0..96 and 124..220 above y 148, leaving a 28-pixel gap at the centre where
  // the wheel (x 101..119) sits.
  m.buttons[0] = Clip(m.body, QRectF(0, 0, 96, 148));
  m.buttons[1] = Clip(m.body, QRectF(124, 0, 96, 148));
  m.buttons[2] = RoundedBox(101, 40, 18, 54, 8);
  m.buttons[3] = Polygon({{16, 222}, {30, 220}, {30, 264}, {18, 266}});
  m.buttons[4] = Polygon({{17, 170}, {30, 168}, {30, 212}, {16, 214}});
  m.buttons[5] = RoundedBox(102, 104, 16, 17, 3);
  m.buttons[6] = RoundedBox(102, 128, 16, 17, 3);
  // Anchors are indexed like buttons and sit at their centres: button 6 spans y 104..121, so its
  // anchor is at y 112.5.
  m.anchors = {QPointF(56, 58),  QPointF(164, 58),    QPointF(110, 67),   QPointF(23, 243),
               QPointF(23, 191), QPointF(110, 112.5), QPointF(110, 136.5)};
  // Open subpaths started by moveTo: a centre seam and two grip curves, drawn later without a
  // brush.
  m.details.moveTo(110, 152);
  m.details.lineTo(110, 230);
  m.details.moveTo(52, 190);
  m.details.cubicTo(46, 240, 60, 290, 80, 320);
  m.details.moveTo(168, 190);
  m.details.cubicTo(174, 240, 160, 290, 140, 320);
  m.light.moveTo(70, 336);
  m.light.quadTo(110, 350, 150, 336);
  return m;
}

// A faceted body of thirteen straight points, mirrored about x = 110.
MouseShape MakeSecondVariant() {
  MouseShape m;
  m.body = Polygon({{110, 0},
                    {166, 8},
                    {204, 50},
                    {212, 150},
                    {206, 282},
                    {184, 340},
                    {136, 360},
                    {84, 360},
                    {36, 340},
                    {14, 282},
                    {8, 150},
                    {16, 50},
                    {54, 8}});
  m.buttons[0] = Clip(m.body, QRectF(0, 0, 96, 156));
  m.buttons[1] = Clip(m.body, QRectF(124, 0, 96, 156));
  m.buttons[2] = RoundedBox(101, 36, 18, 58, 6);
  m.buttons[3] = Polygon({{4, 250}, {19, 248}, {19, 290}, {6, 292}});
  m.buttons[4] = Polygon({{4, 202}, {19, 200}, {19, 242}, {4, 244}});
  // Buttons 6 and 7 sit on the left flank here instead of on the top.
  m.buttons[5] = Polygon({{38, 166}, {68, 166}, {68, 182}, {42, 182}});
  m.buttons[6] = Polygon({{42, 188}, {68, 188}, {68, 204}, {38, 204}});
  m.anchors = {QPointF(56, 80),  QPointF(164, 80), QPointF(110, 65), QPointF(12, 270),
               QPointF(12, 222), QPointF(53, 174), QPointF(53, 196)};
  // Assigning the closed polygon first and then adding an open seam with moveTo keeps both in one
  // path.
  m.details = Polygon({{84, 232}, {136, 232}, {150, 300}, {70, 300}});
  m.details.moveTo(110, 104);
  m.details.lineTo(110, 156);
  m.light.moveTo(40, 318);
  m.light.lineTo(84, 340);
  m.light.moveTo(180, 318);
  m.light.lineTo(136, 340);
  return m;
}

// Normal leaves the switch and gets the resting mouse-button colour; each other state returns its
// own.
QColor ButtonFill(State state) {
  switch (state) {
    case State::Over:
      return palette::kOverFill;
    case State::Down:
      return palette::kDownFill;
    case State::Disable:
      return palette::kDisabledFill;
    case State::Normal:
      break;
  }
  return palette::kMouseButton;
}

QColor ButtonEdge(State state) {
  switch (state) {
    case State::Over:
    case State::Down:
      return palette::kHighlight;
    case State::Disable:
      return palette::kDisabledEdge;
    case State::Normal:
      break;
  }
  return palette::kControlEdge;
}

// Lit states first stroke a 5-pixel translucent outline; the fill drawn next covers its inner
// half, so only a glow outside the edge stays.
void DrawButton(QPainter& p, const QPainterPath& button, State state) {
  if (state == State::Over || state == State::Down) {
    QColor glow = palette::kHighlight;
    glow.setAlpha(state == State::Down ? 90 : 55);
    p.setPen(QPen(glow, 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(button);
  }
  // The edge is 1.2 pixels at rest and 1.6 in every other state.
  p.setPen(QPen(ButtonEdge(state), state == State::Normal ? 1.2 : 1.6));
  p.setBrush(ButtonFill(state));
  p.drawPath(button);
}

}  // namespace

// Built on the first call; later calls return the same object.
const MouseShape& FirstVariantMouse() {
  static const MouseShape mouse = MakeFirstVariant();
  return mouse;
}

const MouseShape& SecondVariantMouse() {
  static const MouseShape mouse = MakeSecondVariant();
  return mouse;
}

QRect ButtonZone(const MouseShape& mouse, QPoint origin, int number) {
  // number is 1-based and must be 1..7. The path's bounds grow by a pixel on each side and are
  // rounded out to whole pixels: button 3 of the first mouse, 101..119 by 40..94, becomes 100..120
  // by 39..95 before the shift by origin.
  const QRectF box = mouse.buttons[static_cast<std::size_t>(number - 1)].boundingRect();
  return box.adjusted(-1, -1, 1, 1).toAlignedRect().translated(origin);
}

void DrawMouse(QPainter& p, const MouseShape& mouse, State state, bool numbered) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The gradient runs along the frame's diagonal, lighter at the top left and darker at the bottom
  // right.
  QLinearGradient shade(0, 0, 220, 360);
  shade.setColorAt(0, palette::kMouseBody.lighter(125));
  shade.setColorAt(1, palette::kMouseBody.darker(130));
  p.setPen(QPen(palette::kControlEdge, 1.5));
  p.setBrush(shade);
  p.drawPath(mouse.body);
  p.setPen(QPen(palette::kPanelEdge, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouse.details);
  // The mouse's light strip, lit whatever the state.
  QColor glow = palette::kHighlight;
  glow.setAlpha(60);
  // A wide translucent stroke under a thin bright one on the same path makes the strip look lit.
  p.setPen(QPen(glow, 7, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(mouse.light);
  p.setPen(QPen(palette::kHighlight, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(mouse.light);
  // Buttons come after the body and details so they lie on top.
  for (const QPainterPath& button : mouse.buttons) DrawButton(p, button, state);
  if (numbered) {
    for (int n = 1; n <= 7; ++n) {
      const QPointF at = mouse.anchors[static_cast<std::size_t>(n - 1)];
      // Disabled ink when disabled, plain text at rest, the highlight when Over or Down.
      const QColor ink = state == State::Disable  ? palette::kDisabledInk
                         : state == State::Normal ? palette::kText
                                                  : palette::kHighlight;
      p.setPen(QPen(ink, 1.2));
      p.setBrush(palette::kPanel);
      p.drawEllipse(at, kNumberRadius, kNumberRadius);
      StrokeStyle digit{.capHeight = 8, .width = 1.4, .shear = 0, .color = ink};
      // The digit is centred in a 12-pixel square on the anchor, inside the 15-pixel badge.
      DrawStrokeTextCentred(p, QString::number(n), QRectF(at.x() - 6, at.y() - 6, 12, 12), digit);
    }
  }
  p.restore();
}

}  // namespace skingen
