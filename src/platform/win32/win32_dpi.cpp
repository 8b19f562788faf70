/*
 * Converts between 96-DPI coordinates and physical pixels by a scale taken from a window's DPI,
 * rounding each conversion to the nearest integer.
 */
#include "platform/win32/win32_dpi.h"

#include <cmath>

namespace qv::win32 {

unsigned WindowDpi(HWND hwnd) {
  const UINT dpi = hwnd != nullptr ? GetDpiForWindow(hwnd) : 0;
  return dpi != 0 ? dpi : kBaseDpi;
}

double DpiScale(unsigned dpi) {
  return static_cast<double>(dpi) / kBaseDpi;
}

int ToPixels(int coordinate, double scale) {
  return static_cast<int>(std::lround(coordinate * scale));
}

int ToCoordinate(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels / scale));
}

int FontPixelHeight(int points, unsigned dpi) {
  // MulDiv rounds the result: 9 points at 144 DPI give 9 * 144 / 72 = 18 pixels.
  return MulDiv(points, static_cast<int>(dpi), 72);
}

double ScreenCoordinateScale() {
  HWND active = GetActiveWindow();
  return active != nullptr ? DpiScale(WindowDpi(active)) : 1.0;
}

PixelRect ToCoordinates(const RECT& pixels, double scale) {
  const int left = ToCoordinate(pixels.left, scale);
  const int top = ToCoordinate(pixels.top, scale);
  // At scale 1.5, pixels 2 to 4 give left 1 and width 1, so right 2, where converting the right
  // edge on its own would give 3.
  return {.left = left,
          .top = top,
          .right = left + ToCoordinate(pixels.right - pixels.left, scale),
          .bottom = top + ToCoordinate(pixels.bottom - pixels.top, scale)};
}

}  // namespace qv::win32
