#pragma once
// Pictures beside the window images: the product pictures of the Help page and the frame, the
// slider thumbs and the tray icons.

#include <QImage>
#include <QRect>
#include <string>

class QPainter;

namespace skingen {

// Product pictures of a device variant (0 the first, 1 the second).
inline constexpr QSize kMousePicture{220, 150};
inline constexpr QSize kBannerPicture{220, 44};
// Each is `scale` times its size in pixels, drawn at that size, with that device pixel ratio.
[[nodiscard]] QImage MousePicture(int variant, int scale = 1);
[[nodiscard]] QImage WebPicture(int variant, int scale = 1);
[[nodiscard]] QImage HintPicture(int variant, int scale = 1);
// Draws the picture that belongs to a picture control ("MouseImage", "WebImage", "HintImage"),
// at the scale of the painter's device.
void DrawPicture(QPainter& p, const std::string& control, const QRect& rect, int variant);

// The slider thumbs: 0 up, 1 down, 2 left, 3 right, pointing that way; the key colour fills
// every pixel outside the shape, the key pixel of each direction included. Up and down are
// kThumbShort wide and kThumbLong high, left and right the other way round.
inline constexpr int kThumbShort = 15;
inline constexpr int kThumbLong = 22;
[[nodiscard]] QImage Thumb(int direction, bool enabled, int scale = 1);

// The tray icon at one size, with transparency.
[[nodiscard]] QImage TrayIcon(int size, bool connected);

}  // namespace skingen
