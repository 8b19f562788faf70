#pragma once
// Line-drawn lettering and pictograms. The skin carries no font text, so the few legends it
// needs (the product name, digits, key legends) are drawn from strokes in one angular style.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "layout.h"

class QPainter;

namespace skingen {

struct StrokeStyle {
  qreal capHeight = 12;
  qreal width = 1.6;
  qreal shear = -0.18;  // forward lean; 0 for upright legends
  QColor color;
};

// Width of a text in the stroke lettering.
[[nodiscard]] qreal StrokeTextWidth(const QString& text, const StrokeStyle& style);
// Draws a text with its top-left corner at origin.
void DrawStrokeText(QPainter& p, const QString& text, QPointF origin, const StrokeStyle& style);
// Draws a text centred in a rectangle.
void DrawStrokeTextCentred(QPainter& p, const QString& text, const QRectF& box,
                           const StrokeStyle& style);

// Draws a pictogram into a square box.
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color, qreal width);

}  // namespace skingen
