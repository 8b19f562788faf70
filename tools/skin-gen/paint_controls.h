#pragma once
// The look of each kind of control in each of the four state images.

#include "layout.h"

class QPainter;

namespace skingen {

// Thumb sizes: the sliders' tracks are made at least this large.
inline constexpr int kThumbLong = 22;
inline constexpr int kThumbShort = 15;

void PaintControl(QPainter& p, const Control& c, State state);

// Where a row of the slanted control starts: the engine's own rounding, so drawings and cut-outs
// agree to the pixel.
[[nodiscard]] int SlantRowStart(const QRect& r, int slant, int y);

}  // namespace skingen
