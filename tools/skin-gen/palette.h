#pragma once
// The colours of the default skin. The program writes its texts in kText and kHighlight, so
// every surface under a text stays dark enough for both.

#include <QColor>

namespace skingen::palette {

inline const QColor kHighlight{54, 216, 214};  // the program's highlight text colour
inline const QColor kText{192, 192, 192};      // the program's normal text colour
inline const QColor kBackTop{22, 27, 33};
inline const QColor kBackBottom{11, 13, 16};
inline const QColor kPanel{18, 22, 27};
inline const QColor kPanelEdge{44, 53, 63};
inline const QColor kControl{30, 36, 43};
inline const QColor kControlEdge{66, 78, 90};
inline const QColor kOverFill{16, 40, 46};
inline const QColor kDownFill{8, 58, 62};
inline const QColor kDisabledFill{21, 24, 28};
inline const QColor kDisabledEdge{40, 45, 51};
inline const QColor kDisabledInk{70, 76, 84};
inline const QColor kInk{150, 160, 170};  // glyphs at rest
// Inverted by the engine into a light text colour for spins and edits (40 -> 215).
inline const QColor kField{14, 17, 21};
inline const QColor kSpinField{40, 44, 50};
inline const QColor kMouseBody{34, 39, 46};
inline const QColor kMouseButton{44, 51, 60};
inline const QColor kThumbKey{255, 0, 255};
inline const QColor kMaskOutside{255, 255, 255};
inline const QColor kMaskInside{0, 0, 0};

}  // namespace skingen::palette
