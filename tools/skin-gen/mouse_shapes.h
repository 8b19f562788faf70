#pragma once
// The two mice seen from above, for the Buttons pages and the product pictures. Each is drawn
// in its own 220 x 360 frame, nose up; its seven buttons are separate shapes, so the page can
// light each one on its own and cut it out as a control.

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <array>

#include "layout.h"

namespace skingen {

struct MouseShape {
  QPainterPath body;
  std::array<QPainterPath, 7> buttons;  // button n is buttons[n - 1]
  std::array<QPointF, 7> anchors;       // where a button's number and leader line sit
  QPainterPath details;                 // seams and grip lines, drawn over the body
  QPainterPath light;                   // the light strip
};

[[nodiscard]] const MouseShape& FirstVariantMouse();
[[nodiscard]] const MouseShape& SecondVariantMouse();

// Radius of the ring around a button's number, where its leader line ends.
inline constexpr qreal kNumberRing = 8.5;

// The rectangle of button `number` on a mouse drawn with its frame at `origin`.
[[nodiscard]] QRect ButtonZone(const MouseShape& mouse, QPoint origin, int number);

// Draws the mouse with its frame at the painter's origin; every button in the look of `state`.
void DrawMouse(QPainter& p, const MouseShape& mouse, State state, bool numbered);

}  // namespace skingen
