#pragma once
// The look of each kind of control in each of the four state images.

#include "layout.h"

class QPainter;

namespace skingen {

void PaintControl(QPainter& p, const Control& c, State state);

}  // namespace skingen
