/*
 * Paints one control of a window description in one of the four states; PaintControl picks the
 * painter from the control's Look. Most painters take the state's fill, edge and glyph colours
 * from InkFor and draw their body with DrawShape, which adds a glow in the lit states; the
 * outlines come from SlantedShape, Hexagon or Chamfered. The Normal, Over, Down and Disable images
 * of a skin come from calling the same painter once per state with the same control. Painters that
 * change render hints, pens or brushes wrap those changes in save and restore, so each control
 * starts from the caller's painter state.
 */
#include "paint_controls.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "glyphs.h"
#include "paint_decor.h"
#include "palette.h"
#include "pictures.h"

namespace skingen {
namespace {

// The body fill, the outline, and the ink for glyphs and legends.
struct Ink {
  QColor fill;
  QColor edge;
  QColor glyph;
};

// Normal leaves the switch and gets the resting colours; the Down edge is the highlight made 15%
// lighter.
Ink InkFor(State state) {
  switch (state) {
    case State::Over:
      return {palette::kOverFill, palette::kHighlight, palette::kHighlight};
    case State::Down:
      return {palette::kDownFill, palette::kHighlight.lighter(115), palette::kHighlight};
    case State::Disable:
      return {palette::kDisabledFill, palette::kDisabledEdge, palette::kDisabledInk};
    case State::Normal:
      break;
  }
  return {palette::kControl, palette::kControlEdge, palette::kInk};
}

// Over and Down are the lit states that get glows and highlight edges.
bool Lit(State state) {
  return state == State::Over || state == State::Down;
}

// A shape with the state's fill, edge and, when lit, a soft glow around it.
void DrawShape(QPainter& p, const QPolygonF& shape, State state) {
  const Ink ink = InkFor(state);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The 3-pixel glow is stroked first; the body drawn over it covers its inner half, leaving a
  // soft rim outside the edge.
  if (Lit(state)) {
    QColor glow = palette::kHighlight;
    glow.setAlpha(state == State::Down ? 70 : 45);
    p.setPen(QPen(glow, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(shape);
  }
  // A vertical gradient from 18% lighter than the state's fill at the top to the fill itself at
  // the bottom.
  QLinearGradient fill(shape.boundingRect().topLeft(), shape.boundingRect().bottomLeft());
  fill.setColorAt(0, ink.fill.lighter(118));
  fill.setColorAt(1, ink.fill);
  p.setPen(QPen(ink.edge, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
  p.drawPolygon(shape);
  p.restore();
}

QPolygonF SlantedShape(const Control& c) {
  // The 1.5-pixel inset puts the 1-pixel edge on pixel centres and leaves room for the glow. The
  // top edge is shifted right by the slant while the bottom stays, so a negative slant leans the
  // other way.
  const QRectF r = QRectF(c.rect).adjusted(1.5, 1.5, -1.5, -1.5);
  const qreal s = c.slant;
  return QPolygonF({{r.left() + s, r.top()},
                    {r.right() + s, r.top()},
                    {r.right(), r.bottom()},
                    {r.left(), r.bottom()}});
}

void PaintButton(QPainter& p, const Control& c, State state) {
  DrawShape(p, SlantedShape(c), state);
  if (state == State::Down) {
    // A bright foot marks the pressed or chosen button, like a lit key edge.
    const QRectF r(c.rect);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(palette::kHighlight, 2));
    p.drawLine(QPointF(r.left() + 4, r.bottom() - 3), QPointF(r.right() - 6, r.bottom() - 3));
    p.restore();
  }
  if (c.glyph != Glyph::None) {
    const QRectF r(c.rect);
    // The glyph square is 60% of the height and is shifted right by half the slant to the middle
    // of the slanted body: height 30 and slant 10 give an 18-pixel square moved 5 pixels right.
    const qreal side = r.height() * 0.6;
    const QRectF box(r.center().x() + c.slant / 2.0 - side / 2, r.center().y() - side / 2, side,
                     side);
    DrawGlyph(p, c.glyph, box, InkFor(state).glyph, 1.6);
  }
}

void PaintCommand(QPainter& p, const Control& c, State state) {
  const QRectF r(c.rect);
  const Ink ink = InkFor(state);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // No body shape here: at rest only a thin left bar is drawn; every other state, Disable
  // included, adds a band that fades from the fill to transparent at the right.
  if (state != State::Normal) {
    QLinearGradient bar(r.topLeft(), r.topRight());
    QColor start = ink.fill;
    QColor end = ink.fill;
    end.setAlpha(0);
    bar.setColorAt(0, start);
    bar.setColorAt(1, end);
    p.fillRect(r.adjusted(1, 1, -1, -1), bar);
  }
  p.setPen(QPen(state == State::Normal ? palette::kPanelEdge : ink.edge, 1));
  p.drawLine(QPointF(r.left() + 1.5, r.top() + 3), QPointF(r.left() + 1.5, r.bottom() - 3));
  p.restore();
  // The glyph square is inset 8 pixels from the top and left: height 40 gives a side of 24.
  const qreal side = r.height() - 16;
  DrawGlyph(p, c.glyph, QRectF(r.left() + 8, r.top() + 8, side, side), ink.glyph, 1.6);
}

void PaintIcon(QPainter& p, const Control& c, State state) {
  DrawShape(p, Chamfered(QRectF(c.rect).adjusted(1.5, 1.5, -1.5, -1.5), 4), state);
  const QRectF r(c.rect);
  // The glyph takes 62% of the shorter side, centred in a chamfered body.
  const qreal side = std::min(r.width(), r.height()) * 0.62;
  DrawGlyph(p, c.glyph, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
            InkFor(state).glyph, 1.6);
}

void PaintCheck(QPainter& p, const Control& c, State state) {
  const QRectF r(c.rect);
  // The box side is the height less 4, at most 20: height 18 gives 14, height 30 gives 20; it sits
  // 2.5 pixels from the left, centred vertically.
  const qreal side = std::min<qreal>(r.height() - 4, 20);
  const QRectF box(r.left() + 2.5, r.center().y() - side / 2, side, side);
  DrawShape(p, Chamfered(box, 3), state);
  if (state == State::Down) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(palette::kHighlight, 2.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The tick's three points scale with the box side, so any box size gets the same mark.
    p.drawPolyline(QPolygonF({{box.left() + side * 0.22, box.top() + side * 0.52},
                              {box.left() + side * 0.42, box.top() + side * 0.72},
                              {box.left() + side * 0.78, box.top() + side * 0.28}}));
    p.restore();
  }
}

QPolygonF Hexagon(const QRectF& r) {
  // Flat top and bottom with points at mid-height; each pointed end takes a quarter of the height:
  // height 20 gives cut 10 and a 5-pixel slope.
  const qreal cut = r.height() / 2;
  return QPolygonF({{r.left() + cut * 0.5, r.top()},
                    {r.right() - cut * 0.5, r.top()},
                    {r.right(), r.center().y()},
                    {r.right() - cut * 0.5, r.bottom()},
                    {r.left() + cut * 0.5, r.bottom()},
                    {r.left(), r.center().y()}});
}

void PaintLegend(QPainter& p, const Control& c, const QRectF& box, State state, qreal cap) {
  // A legend wins over a glyph; at rest the legend uses the text colour instead of the state's
  // ink.
  if (!c.legend.isEmpty()) {
    StrokeStyle style{.capHeight = cap, .width = 1.6, .shear = 0, .color = InkFor(state).glyph};
    if (state == State::Normal) style.color = palette::kText;
    DrawStrokeTextCentred(p, c.legend, box, style);
  } else if (c.glyph != Glyph::None) {
    const qreal side = std::min(box.width(), box.height()) * 0.55;
    DrawGlyph(p, c.glyph,
              QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
              InkFor(state).glyph, 1.6);
  }
}

void PaintRadio(QPainter& p, const Control& c, State state) {
  const QRectF r = QRectF(c.rect).adjusted(2.5, 2.5, -2.5, -2.5);
  DrawShape(p, Hexagon(r), state);
  // The centre dot, a hexagon 40% of the body's size, is drawn only when there is no legend; a
  // legend radio shows its text in every state instead.
  if (c.legend.isEmpty() && state == State::Down) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kHighlight);
    p.drawPolygon(Hexagon(
        r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3)));
    p.restore();
  }
  // The cap height is 42% of the inset height, rounded: a 30-pixel control gives 25 and 10.5, so
  // 11.
  PaintLegend(p, c, r, state, std::round(r.height() * 0.42));
}

void PaintPill(QPainter& p, const Control& c, State state) {
  const QRectF r = QRectF(c.rect).adjusted(1.5, 1.5, -1.5, -1.5);
  DrawShape(p, Chamfered(r, 7), state);
  if (state == State::Down) {
    p.save();
    p.setPen(QPen(palette::kHighlight, 2));
    p.drawLine(QPointF(r.left() + 10, r.bottom() - 4), QPointF(r.right() - 10, r.bottom() - 4));
    p.restore();
  }
  // Pills use a fixed 11-pixel cap height for their legend.
  PaintLegend(p, c, r, state, 11);
}

void PaintSlider(QPainter& p, const Control& c, State state) {
  const QRectF r(c.rect);
  const Ink ink = InkFor(state);
  // Puts the groove's centre on a pixel centre: centre y 20.5 floors to 20, giving 20.5; the
  // groove is 5 pixels high around it.
  const qreal mid = std::floor(r.center().y()) + 0.5;
  const QRectF groove(r.left() + 1.5, mid - 2.5, r.width() - 3, 5);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // Ticks need at least two steps, since their spacing divides by ticks - 1.
  if (c.ticks > 1) {
    // A tick under each resting place of the thumb's centre.
    const int span = c.rect.width() - kThumbShort;
    p.setPen(QPen(state == State::Down ? palette::kHighlight : ink.edge, 1));
    for (int i = 0; i < c.ticks; ++i) {
      // Offsets run from 0 to span in ticks - 1 equal parts: 5 ticks over a span of 180 give 0,
      // 45, 90, 135 and 180. lround snaps each to a whole pixel and the added 0.5 centres the
      // 1-pixel line on it.
      const qreal x =
          c.rect.left() + kThumbShort / 2 + std::lround(i * span / (c.ticks - 1.0)) + 0.5;
      // Each tick is drawn above and below the groove, leaving 5 pixels clear on each side of its
      // centre.
      p.drawLine(QPointF(x, mid + 5), QPointF(x, r.bottom() - 1));
      p.drawLine(QPointF(x, r.top() + 1), QPointF(x, mid - 5));
    }
  }
  p.setPen(QPen(state == State::Normal ? palette::kPanelEdge : ink.edge, 1));
  // The Down image is the filled groove: dark highlight at the left to full highlight at the
  // right.
  if (state == State::Down) {
    QLinearGradient fill(groove.topLeft(), groove.topRight());
    fill.setColorAt(0, palette::kHighlight.darker(180));
    fill.setColorAt(1, palette::kHighlight);
    p.setBrush(fill);
  } else {
    p.setBrush(state == State::Disable ? palette::kDisabledFill : palette::kField);
  }
  p.drawRect(groove);
  p.restore();
}

void PaintSpin(QPainter& p, const Control& c, State state) {
  const QRect r = c.rect;
  const int right = r.left() + r.width();
  const int bottom = r.top() + r.height();
  // Integer arithmetic: height 21 from top 0 gives bottom 21 and mid 11.
  const int mid = bottom - r.height() / 2;
  const Ink ink = InkFor(state);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The value box keeps one flat colour: the engine inverts its centre into the number's colour.
  const QRectF box(r.left() + 0.5, r.top() + 0.5, r.width() - 17, r.height() - 1);
  p.setPen(QPen(state == State::Normal ? palette::kControlEdge : ink.edge, 1));
  p.setBrush(state == State::Disable ? palette::kDisabledFill : palette::kSpinField);
  p.drawRect(box);
  // With height 21 the up arrow spans y 0.5..10.5 and the down arrow 12.5..20.5, leaving a gap at
  // mid.
  const QRectF up(right - 15 + 0.5, r.top() + 0.5, 14, mid - r.top() - 1);
  const QRectF down(right - 15 + 0.5, mid + 1 + 0.5, 14, bottom - mid - 2);
  for (const QRectF& arrow : {up, down}) {
    p.setPen(QPen(ink.edge, 1));
    p.setBrush(ink.fill);
    p.drawRect(arrow);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(state == State::Normal ? palette::kText : ink.glyph);
  // Both 8-pixel triangles are centred on the arrow column; the up one points up, the down one
  // down.
  const qreal cx = right - 7.5;
  p.drawPolygon(QPolygonF(
      {{cx - 4, up.center().y() + 2}, {cx + 4, up.center().y() + 2}, {cx, up.center().y() - 2.5}}));
  p.drawPolygon(QPolygonF({{cx - 4, down.center().y() - 2},
                           {cx + 4, down.center().y() - 2},
                           {cx, down.center().y() + 2.5}}));
  p.restore();
}

// Shared by Edit and Dropdown, which differ only in the chevron.
void PaintField(QPainter& p, const Control& c, State state, bool chevron) {
  const QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
  const Ink ink = InkFor(state);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  if (Lit(state)) {
    QColor glow = palette::kHighlight;
    glow.setAlpha(40);
    p.setPen(QPen(glow, 3));
    p.drawPolygon(Chamfered(r, 4));
  }
  // One flat colour inside: the native edit laid over it takes its colours from the centre.
  p.setPen(QPen(state == State::Normal ? palette::kControlEdge : ink.edge, 1));
  p.setBrush(state == State::Disable ? palette::kDisabledFill : palette::kField);
  p.drawPolygon(Chamfered(r, 4));
  p.restore();
  if (chevron) {
    // The chevron square is the height less 8, inset 4 pixels from the right and the top.
    const qreal side = r.height() - 8;
    DrawGlyph(p, Glyph::Chevron, QRectF(r.right() - side - 4, r.top() + 4, side, side),
              state == State::Normal ? palette::kText : ink.glyph, 1.8);
  }
}

void PaintKeycap(QPainter& p, const Control& c, State state) {
  const QRectF r = QRectF(c.rect).adjusted(1.5, 1.5, -1.5, -1.5);
  DrawShape(p, Chamfered(r, 5), state);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(state == State::Normal ? palette::kPanelEdge : InkFor(state).edge.darker(140), 1));
  p.setBrush(Qt::NoBrush);
  // The inner face is inset more at the bottom (6) than at the sides and top, like a key's top
  // over its skirt; the legend is drawn inside that face.
  p.drawPolygon(Chamfered(r.adjusted(4, 3, -4, -6), 3));
  p.restore();
  PaintLegend(p, c, r.adjusted(4, 3, -4, -6), state, 10);
}

void PaintPlate(QPainter& p, const Control& c, State state) {
  const QRectF r = QRectF(c.rect).adjusted(1.5, 1.5, -1.5, -1.5);
  DrawShape(p, Chamfered(r, 6), state);
  // The badge is a square of the height less 8 at the left end, carrying the mouse button number.
  const QRectF badge(r.left() + 4, r.top() + 4, r.height() - 8, r.height() - 8);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(state == State::Normal ? palette::kControlEdge : InkFor(state).edge, 1));
  p.setBrush(palette::kPanel);
  p.drawPolygon(Chamfered(badge, 4));
  p.restore();
  StrokeStyle digit{.capHeight = 11,
                    .width = 1.7,
                    .shear = 0,
                    .color = state == State::Normal ? palette::kText : InkFor(state).glyph};
  DrawStrokeTextCentred(p, QString::number(c.number), badge, digit);
}

void PaintStripe(QPainter& p, const Control& c, State state) {
  const QRectF r = QRectF(c.rect).adjusted(1, 2, -1, -2);
  // No body shape: Disable darkens the highlight strongly, every other state uses it as it is.
  p.fillRect(r, state == State::Disable ? palette::kHighlight.darker(320) : palette::kHighlight);
}

}  // namespace

void PaintControl(QPainter& p, const Control& c, State state) {
  switch (c.look) {
    case Look::Area:
    case Look::Caption:
    case Look::MouseZone:
      return;  // the decoration draws the mouse
    case Look::Button:
    case Look::Tab:
      return PaintButton(p, c, state);
    case Look::Command:
      return PaintCommand(p, c, state);
    case Look::Icon:
      return PaintIcon(p, c, state);
    case Look::Check:
      return PaintCheck(p, c, state);
    case Look::Radio:
      return PaintRadio(p, c, state);
    case Look::Pill:
      return PaintPill(p, c, state);
    case Look::Slider:
      return PaintSlider(p, c, state);
    case Look::Spin:
      return PaintSpin(p, c, state);
    case Look::Edit:
      return PaintField(p, c, state, false);
    case Look::Dropdown:
      return PaintField(p, c, state, true);
    case Look::Keycap:
      return PaintKeycap(p, c, state);
    case Look::Plate:
      return PaintPlate(p, c, state);
    case Look::Picture:
      // The picture ignores the state, so each of the four images gets the same picture.
      return DrawPicture(p, c.name, c.rect, 0);
    case Look::Stripe:
      return PaintStripe(p, c, state);
  }
}

}  // namespace skingen
