#pragma once
// Window backgrounds and the shared drawing helpers of the skin's angular style.

#include <QPolygonF>
#include <QRect>
#include <vector>

#include "layout.h"
#include "mouse_shapes.h"

class QPainter;

namespace skingen {

// A rectangle with its corners cut at 45 degrees.
[[nodiscard]] QPolygonF Chamfered(const QRectF& r, qreal cut);
// The shape of a shaped window: larger cuts at two opposite corners.
[[nodiscard]] QPolygonF WindowOutline(QSize size);

void DrawPanel(QPainter& p, const QRectF& r, qreal cut);
void DrawGlowLine(QPainter& p, QPointF a, QPointF b, qreal width);
void DrawLogo(QPainter& p, QPointF origin, qreal capHeight);

// What a window shows besides its controls: panels, pictograms beside fields that have no
// caption of their own, and the product name.
struct Mark {
  Glyph glyph;
  QRect box;
};
struct Backdrop {
  std::vector<QRect> panels;
  std::vector<Mark> marks;
  bool logo = false;

  Backdrop Panels(std::vector<QRect> r) const {
    Backdrop b = *this;
    b.panels = std::move(r);
    return b;
  }
  Backdrop Marks(std::vector<Mark> m) const {
    Backdrop b = *this;
    b.marks = std::move(m);
    return b;
  }
  Backdrop Logo() const {
    Backdrop b = *this;
    b.logo = true;
    return b;
  }
};

// Decorations, one per kind of window.
[[nodiscard]] Decor FrameDecor(Backdrop backdrop);
[[nodiscard]] Decor PageDecor(Backdrop backdrop);
// The Buttons page: the mouse at `origin`, each plate joined to its button by a leader line.
[[nodiscard]] Decor ButtonsPageDecor(const MouseShape& mouse, QPoint origin);
[[nodiscard]] Decor DialogDecor(Backdrop backdrop);

}  // namespace skingen
