/*
 * Paints the angular window backgrounds of the skin and the shape and stroke helpers they share.
 * Chamfered and WindowOutline build corner-cut polygons that DrawPanel, FillWindow and the mask
 * drawing reuse. Each Decor factory returns a lambda that paints one window's background in a
 * fixed order (fill, backdrop, then extras), and the controls are painted over it afterwards.
 * Backdrops are captured by value, but ButtonsPageDecor captures its MouseShape by reference, so
 * that shape must outlive the Decor.
 */
#include "paint_decor.h"

#include <QPainter>
#include <cmath>

#include "glyphs.h"
#include "palette.h"

namespace skingen {

// Eight points run clockwise from the top edge, with each corner cut by `cut` along both sides.
// For a 100x40 rect at the origin and a cut of 8, the top edge runs from (8,0) to (92,0). A cut
// above half the shorter side makes the edges cross.
QPolygonF Chamfered(const QRectF& r, qreal cut) {
  return QPolygonF({{r.left() + cut, r.top()},
                    {r.right() - cut, r.top()},
                    {r.right(), r.top() + cut},
                    {r.right(), r.bottom() - cut},
                    {r.right() - cut, r.bottom()},
                    {r.left() + cut, r.bottom()},
                    {r.left(), r.bottom() - cut},
                    {r.left(), r.top() + cut}});
}

QPolygonF WindowOutline(QSize size) {
  // The top-left and bottom-right corners are cut by 18 and the other two by 6. For a 400x300
  // window the right edge runs from (400,6) down to (400,282).
  constexpr qreal kBig = 18;
  constexpr qreal kSmall = 6;
  const qreal w = size.width();
  const qreal h = size.height();
  return QPolygonF({{kBig, 0},
                    {w - kSmall, 0},
                    {w, kSmall},
                    {w, h - kBig},
                    {w - kBig, h},
                    {kSmall, h},
                    {0, h - kSmall},
                    {0, kBig}});
}

void DrawPanel(QPainter& p, const QRectF& r, qreal cut) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(palette::kPanelEdge, 1));
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0, palette::kPanel.lighter(112));
  fill.setColorAt(1, palette::kPanel);
  p.setBrush(fill);
  // Shrinking by half a pixel puts the 1-pixel antialiased edge on pixel centres inside r instead
  // of straddling its border.
  p.drawPolygon(Chamfered(r.adjusted(0.5, 0.5, -0.5, -0.5), cut));
  p.restore();
}

void DrawGlowLine(QPainter& p, QPointF a, QPointF b, qreal width) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QColor glow = palette::kHighlight;
  // Three translucent strokes at alpha 28 are drawn widest first, at width plus 7.5, 5 and 2.5.
  // They overlap most near the line, so the halo is densest there. Flat caps end every stroke
  // exactly at a and b.
  for (int i = 3; i >= 1; --i) {
    glow.setAlpha(28);
    p.setPen(QPen(glow, width + i * 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
  }
  p.setPen(QPen(palette::kHighlight, width, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(a, b);
  p.restore();
}

void DrawLogo(QPainter& p, QPointF origin, qreal capHeight) {
  // The width is a tenth of the cap height but never below 1.6, so a cap height of 24 gives 2.4.
  // The text is stroked twice from the same origin: first 3.2 times as thick at alpha 45 as a
  // glow, then at that width on top.
  const qreal width = std::max(1.6, capHeight / 10);
  QColor glow = palette::kHighlight;
  glow.setAlpha(45);
  DrawStrokeText(p, "QV217R", origin,
                 StrokeStyle{.capHeight = capHeight, .width = width * 3.2, .color = glow});
  DrawStrokeText(p, "QV217R", origin,
                 StrokeStyle{.capHeight = capHeight, .width = width, .color = palette::kHighlight});
}

namespace {

void FillWindow(QPainter& p, QSize size, bool shaped) {
  QLinearGradient back(0, 0, 0, size.height());
  back.setColorAt(0, palette::kBackTop);
  back.setColorAt(1, palette::kBackBottom);
  // Black covers the whole image first, so everything outside a shaped outline stays black.
  p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPolygonF outline = shaped ? WindowOutline(size) : QPolygonF(QRectF(QPoint(0, 0), size));
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawPolygon(outline);
  if (shaped) {
    // The rim sits a pixel inside the mask's edge, so the cut leaves it whole.
    QPolygonF rim = WindowOutline(size - QSize(3, 3));
    rim.translate(1.5, 1.5);
    p.setPen(QPen(palette::kPanelEdge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(rim);
    p.setPen(QPen(palette::kHighlight, 2, Qt::SolidLine, Qt::FlatCap));
    // These highlight strokes run 2 pixels inside the two large-cut corners: up the left edge from
    // y 60, through the top-left cut and on to x 140. The next stroke mirrors it at the bottom
    // right.
    p.drawPolyline(QPolygonF({{2, 60}, {2, 19}, {19, 2}, {140, 2}}));
    p.drawPolyline(QPolygonF({{size.width() - 2.0, size.height() - 60.0},
                              {size.width() - 2.0, size.height() - 19.0},
                              {size.width() - 19.0, size.height() - 2.0},
                              {size.width() - 140.0, size.height() - 2.0}}));
  }
  p.restore();
}

void DrawBackdrop(QPainter& p, const Backdrop& backdrop) {
  for (const QRect& r : backdrop.panels) DrawPanel(p, r, 8);
  for (const Mark& mark : backdrop.marks) DrawGlyph(p, mark.glyph, mark.box, palette::kInk, 1.6);
}

// The frame's well under a page: the page's pictures cover it exactly, its rim stays visible.
void DrawPageWell(QPainter& p, const QRect& page) {
  p.save();
  p.setPen(QPen(palette::kPanelEdge, 1));
  p.setBrush(palette::kPanel);
  p.drawRect(QRectF(page).adjusted(-1.5, -1.5, 0.5, 0.5));
  p.restore();
}

void DrawLeader(QPainter& p, const QRect& plate, QPointF anchor) {
  const bool leftOfMouse = plate.center().x() < anchor.x();
  // The leader leaves the plate on the side facing the anchor, using right() + 1 because a QRect's
  // right edge is inclusive. It runs 18 pixels sideways to an elbow, then heads for the anchor but
  // stops kNumberRing short of it. With the elbow at (100,50) and the anchor at (130,90), toward
  // is (30,40) and length is 50, so the end moves back from the anchor along that 3-4-5 direction.
  const QPointF start(leftOfMouse ? plate.right() + 1 : plate.left(), plate.center().y() + 0.5);
  const QPointF elbow(start.x() + (leftOfMouse ? 18 : -18), start.y());
  const QPointF toward = anchor - elbow;
  const qreal length = std::hypot(toward.x(), toward.y());
  const QPointF end = anchor - toward * (kNumberRing / length);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QColor line = palette::kHighlight;
  line.setAlpha(150);
  p.setPen(QPen(line, 1.2));
  p.drawPolyline(QPolygonF({start, elbow, end}));
  p.setPen(Qt::NoPen);
  p.setBrush(palette::kHighlight);
  p.drawRect(QRectF(elbow.x() - 1.5, elbow.y() - 1.5, 3, 3));
  p.restore();
}

}  // namespace

Decor FrameDecor(Backdrop backdrop) {
  // The state is ignored, so all four state images share this background. The glow line at y 78 is
  // inset 24 pixels from each side.
  return [backdrop](QPainter& p, State, const Window& w) {
    FillWindow(p, w.size, w.shaped);
    DrawBackdrop(p, backdrop);
    if (const Control* page = w.Find("Page position")) DrawPageWell(p, page->rect);
    DrawLogo(p, QPointF(34, 16), 24);
    DrawGlowLine(p, QPointF(24, 78), QPointF(w.size.width() - 24, 78), 1);
  };
}

Decor PageDecor(Backdrop backdrop) {
  return [backdrop](QPainter& p, State, const Window& w) {
    p.fillRect(QRect(QPoint(0, 0), w.size), palette::kPanel);
    DrawBackdrop(p, backdrop);
    if (backdrop.logo) {
      // A large, faint product name fills the page's empty corner.
      p.setOpacity(0.22);
      DrawLogo(p, QPointF(w.size.width() - 330, w.size.height() - 92), 52);
      p.setOpacity(1);
    }
  };
}

Decor ButtonsPageDecor(const MouseShape& mouse, QPoint origin) {
  // Only this decor uses the state, which it passes on to the mouse drawing. The rings have radii
  // 150, 188 and 226 and fade from alpha 22 to 10.
  return [&mouse, origin](QPainter& p, State state, const Window& w) {
    p.fillRect(QRect(QPoint(0, 0), w.size), palette::kPanel);
    // Faint rings behind the mouse give the drawing a floor.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre = origin + QPointF(110, 180);
    for (int i = 0; i < 3; ++i) {
      QColor ring = palette::kHighlight;
      ring.setAlpha(22 - i * 6);
      p.setPen(QPen(ring, 1));
      p.drawEllipse(centre, 150.0 + i * 38, 150.0 + i * 38);
    }
    p.restore();
    p.save();
    p.translate(origin);
    DrawMouse(p, mouse, state, true);
    p.restore();
    // Plate "BtnN" is joined to anchors[N - 1], and a window without that plate simply has no
    // leader for it.
    for (int n = 1; n <= 7; ++n) {
      const Control* plate = w.Find("Btn" + std::to_string(n));
      if (plate == nullptr) continue;
      DrawLeader(p, plate->rect, origin + mouse.anchors[static_cast<std::size_t>(n - 1)]);
    }
  };
}

Decor DialogDecor(Backdrop backdrop) {
  return [backdrop](QPainter& p, State, const Window& w) {
    FillWindow(p, w.size, w.shaped);
    DrawBackdrop(p, backdrop);
    if (backdrop.logo) DrawLogo(p, QPointF(30, 20), 16);
    DrawGlowLine(p, QPointF(20, 54), QPointF(w.size.width() - 20, 54), 1);
  };
}

}  // namespace skingen
