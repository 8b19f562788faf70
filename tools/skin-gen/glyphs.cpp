/*
 * Draws the skin generator's vector lettering and pictograms with QPainter. Text is stroked from a
 * table of polyline letters scaled so six grid units equal capHeight, spaced kAdvance apart and
 * sheared as a whole. StrokeTextWidth measures with the same numbers, so DrawStrokeTextCentred can
 * centre a string. DrawGlyph scales a 16-unit pictogram grid to the shorter side of a box and
 * centres it there. Both drawing paths save and restore the painter around their work.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <map>
#include <vector>

namespace skingen {
namespace {

// Letters on a grid 4 wide and 6 high; each is a list of polylines.
using Polyline = std::vector<QPointF>;
using Letter = std::vector<Polyline>;

// Built once on first call. It holds only digits, some capital letters and '+', so any other
// character has no entry.
const std::map<QChar, Letter>& Letters() {
  static const std::map<QChar, Letter> letters = {
      {'0', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
      {'1', {{{0.8, 1.2}, {2.2, 0}, {2.2, 6}}}},
      {'2', {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.4}, {0, 6}, {4, 6}}}},
      {'3',
       {{{0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}},
        {{3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
      {'4', {{{3, 6}, {3, 0}, {0, 4}, {4, 4}}}},
      {'5', {{{4, 0}, {0, 0}, {0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
      {'6', {{{3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}}},
      {'7', {{{0, 0}, {4, 0}, {4, 1}, {1.6, 6}}}},
      {'8',
       {{{1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}},
        {{1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 4}, {1, 3}}}},
      {'9', {{{4, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}}}},
      {'A', {{{0, 6}, {0, 1.5}, {1.5, 0}, {2.5, 0}, {4, 1.5}, {4, 6}}, {{0, 3.6}, {4, 3.6}}}},
      {'C', {{{4, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {4, 6}}}},
      {'F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}}},
      {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
      {'I', {{{2, 0}, {2, 6}}, {{1, 0}, {3, 0}}, {{1, 6}, {3, 6}}}},
      {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
      {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
      {'Q',
       {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}},
        {{2.4, 4.4}, {4.4, 6.4}}}},
      {'R', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
      {'S', {{{4, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
      {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
      {'V', {{{0, 0}, {0, 3.4}, {2, 6}, {4, 3.4}, {4, 0}}}},
      {'W', {{{0, 0}, {0, 6}, {2, 4}, {4, 6}, {4, 0}}}},
      {'+', {{{2, 1.6}, {2, 4.4}}, {{0.6, 3}, {3.4, 3}}}},
  };
  return letters;
}

constexpr qreal kAdvance = 5.6;  // grid units from one letter to the next

// Square caps and mitre joins keep stroke ends and corners sharp, matching the pen DrawGlyph sets.
QPen StrokePen(const QColor& color, qreal width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

// Every character takes kAdvance units except the last, which takes its 4-unit width. For "HI" at
// capHeight 12, the unit is 2 and the width is (1 × 5.6 + 4) × 2 = 19.2. Characters with no letter
// still count.
qreal StrokeTextWidth(const QString& text, const StrokeStyle& style) {
  if (text.isEmpty()) return 0;
  const qreal unit = style.capHeight / 6;
  return ((text.size() - 1) * kAdvance + 4) * unit;
}

// Origin is the top left of the first letter's grid, so grid row 0 lies at origin.y and row 6 at
// origin.y + capHeight.
void DrawStrokeText(QPainter& p, const QString& text, QPointF origin, const StrokeStyle& style) {
  const qreal unit = style.capHeight / 6;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(StrokePen(style.color, style.width));
  p.setBrush(Qt::NoBrush);
  // Points are sheared and then moved: x becomes x + shear·y + origin.x − shear·capHeight. The
  // grid's bottom row therefore stays at origin.x, and rows above it shift by −shear times their
  // height above it.
  QTransform shear;
  shear.translate(origin.x() - style.shear * style.capHeight, origin.y());
  shear.shear(style.shear, 0);
  for (int i = 0; i < text.size(); ++i) {
    // Lower case is drawn as upper case. A character without a letter is skipped but keeps its
    // slot, leaving a gap.
    const auto found = Letters().find(text[i].toUpper());
    if (found == Letters().end()) continue;
    for (const Polyline& line : found->second) {
      QPolygonF poly;
      // Points are scaled here rather than through the painter, so the pen width stays in the
      // caller's units.
      for (const QPointF& pt : line) poly << QPointF((pt.x() + i * kAdvance) * unit, pt.y() * unit);
      p.drawPolyline(shear.map(poly));
    }
  }
  p.restore();
}

void DrawStrokeTextCentred(QPainter& p, const QString& text, const QRectF& box,
                           const StrokeStyle& style) {
  const qreal w = StrokeTextWidth(text, style);
  // Grid row 0 goes half a cap height above the box centre, so the letters straddle the centre
  // vertically. Horizontally, the unsheared width is what gets centred.
  DrawStrokeText(p, text, QPointF(box.center().x() - w / 2, box.center().y() - style.capHeight / 2),
                 style);
}

namespace {

// Pictograms on a 16 x 16 grid, scaled into the box.
void DrawGlyphPaths(QPainter& p, Glyph glyph) {
  // Relies on the pen, brush and scaling set by DrawGlyph; with NoBrush, polygons and ellipses are
  // outlined only.
  switch (glyph) {
    case Glyph::None:
      break;
    case Glyph::Minimize:
      p.drawLine(QPointF(4, 11), QPointF(12, 11));
      break;
    case Glyph::Close:
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case Glyph::Plus:
      p.drawLine(QPointF(8, 3), QPointF(8, 13));
      p.drawLine(QPointF(3, 8), QPointF(13, 8));
      break;
    case Glyph::Pencil:
      p.drawPolygon(QPolygonF({{3, 13}, {3.5, 10}, {11, 2.5}, {13.5, 5}, {6, 12.5}}));
      p.drawLine(QPointF(9.5, 4), QPointF(12, 6.5));
      break;
    case Glyph::Globe:
      p.drawEllipse(QPointF(8, 8), 6, 6);
      p.drawEllipse(QPointF(8, 8), 2.6, 6);
      p.drawLine(QPointF(2, 8), QPointF(14, 8));
      p.drawLine(QPointF(3, 5), QPointF(13, 5));
      p.drawLine(QPointF(3, 11), QPointF(13, 11));
      break;
    case Glyph::Support:
      // Qt arc angles are sixteenths of a degree, counterclockwise from three o'clock, so this is
      // the upper half circle.
      p.drawArc(QRectF(3, 2.5, 10, 10), 0, 180 * 16);
      p.drawRect(QRectF(2.5, 7.5, 2.5, 4.5));
      p.drawRect(QRectF(11, 7.5, 2.5, 4.5));
      p.drawPolyline(QPolygonF({{12.2, 12}, {12.2, 13.5}, {9, 13.5}}));
      break;
    case Glyph::Folder:
      p.drawPolygon(QPolygonF({{2, 4}, {6, 4}, {7.5, 5.5}, {14, 5.5}, {14, 13}, {2, 13}}));
      p.drawLine(QPointF(2, 7.5), QPointF(14, 7.5));
      break;
    case Glyph::Chevron:
      p.drawPolyline(QPolygonF({{4, 6}, {8, 10}, {12, 6}}));
      break;
    case Glyph::Reset:
      // Starts at 60 degrees and sweeps 290, leaving a 70-degree gap.
      p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 290 * 16);
      p.drawPolyline(QPolygonF({{10.5, 1.8}, {10.6, 4.4}, {13, 4.6}}));
      break;
    case Glyph::Load:
      p.drawPolyline(QPolygonF({{2, 9}, {2, 13.5}, {14, 13.5}, {14, 9}}));
      p.drawLine(QPointF(8, 2), QPointF(8, 10));
      p.drawPolyline(QPolygonF({{4.5, 6.5}, {8, 10}, {11.5, 6.5}}));
      break;
    case Glyph::Save:
      p.drawPolygon(QPolygonF({{2.5, 2.5}, {11.5, 2.5}, {13.5, 4.5}, {13.5, 13.5}, {2.5, 13.5}}));
      p.drawRect(QRectF(5, 2.5, 5, 3.5));
      p.drawRect(QRectF(4.5, 9, 7, 4.5));
      break;
    case Glyph::Macro:
      p.drawLine(QPointF(2, 4), QPointF(9, 4));
      p.drawLine(QPointF(2, 8), QPointF(9, 8));
      p.drawLine(QPointF(2, 12), QPointF(9, 12));
      p.drawPolygon(QPolygonF({{11, 5}, {15, 8}, {11, 11}}));
      break;
    case Glyph::Lighting:
      p.drawEllipse(QPointF(8, 8), 3, 3);
      for (int i = 0; i < 8; ++i) {
        // Translating before rotating turns each ray about (8, 8), giving eight rays 45 degrees
        // apart from radius 5 to 7.
        const QTransform t = QTransform().translate(8, 8).rotate(i * 45);
        p.drawLine(t.map(QPointF(0, -5)), t.map(QPointF(0, -7)));
      }
      break;
    case Glyph::Tag:
      p.drawPolygon(QPolygonF({{2, 4}, {10, 4}, {14, 8}, {10, 12}, {2, 12}}));
      p.drawEllipse(QPointF(5.5, 8), 1.2, 1.2);
      break;
    case Glyph::Gamepad:
      p.drawPolygon(
          QPolygonF({{3, 5}, {13, 5}, {15, 12}, {12, 13}, {10, 10}, {6, 10}, {4, 13}, {1, 12}}));
      p.drawLine(QPointF(5, 6.5), QPointF(5, 9.5));
      p.drawLine(QPointF(3.5, 8), QPointF(6.5, 8));
      // A point is drawn with the pen, so with square caps it shows as a square of the stroke
      // width.
      p.drawPoint(QPointF(11, 7));
      p.drawPoint(QPointF(12.5, 8.5));
      break;
    case Glyph::Gauge:
      p.drawArc(QRectF(2, 3, 12, 12), -20 * 16, 220 * 16);
      p.drawLine(QPointF(8, 9), QPointF(11.5, 5.5));
      break;
    case Glyph::Keyboard:
      p.drawRect(QRectF(1.5, 4.5, 13, 8));
      for (int i = 0; i < 4; ++i) p.drawPoint(QPointF(4 + i * 2.7, 7));
      p.drawLine(QPointF(5, 10), QPointF(11, 10));
      break;
    case Glyph::NoneSign:
      p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
      p.drawLine(QPointF(4.2, 11.8), QPointF(11.8, 4.2));
      break;
    case Glyph::WinLogo:
      p.drawRect(QRectF(3, 3, 4.4, 4.4));
      p.drawRect(QRectF(8.6, 3, 4.4, 4.4));
      p.drawRect(QRectF(3, 8.6, 4.4, 4.4));
      p.drawRect(QRectF(8.6, 8.6, 4.4, 4.4));
      break;
  }
}

}  // namespace

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color, qreal width) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The grid fits the shorter side and is centred. A 32 by 24 box gives scale 1.5, and the grid
  // spans 24 units starting 4 in from the box's left.
  const qreal scale = std::min(box.width(), box.height()) / 16.0;
  p.translate(box.center().x() - 8 * scale, box.center().y() - 8 * scale);
  p.scale(scale, scale);
  // The width is divided by the scale so the drawn stroke stays width wide: width 3 at scale 1.5
  // becomes a pen of 2 grid units.
  QPen pen(color, width / scale);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  DrawGlyphPaths(p, glyph);
  p.restore();
}

}  // namespace skingen
