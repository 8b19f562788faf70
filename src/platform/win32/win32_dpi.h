#pragma once
// Dots per inch on Win32. The program is aware of each monitor's DPI (its manifest says so), so
// Windows hands it physical pixels; the core keeps working in 96-DPI coordinates, and the
// adapters convert at their edge with the DPI of the window they draw in.

#include <windows.h>

#include "platform/pixel_types.h"

namespace qv::win32 {

inline constexpr unsigned kBaseDpi = 96;

// The DPI of the monitor the window is on; 96 where the system has no answer.
[[nodiscard]] unsigned WindowDpi(HWND hwnd);
[[nodiscard]] double DpiScale(unsigned dpi);

// Coordinates to pixels and back at `scale` pixels to a coordinate, to the nearest pixel: the
// rounding of the engine's composed pictures, so a window and its picture agree.
[[nodiscard]] int ToPixels(int coordinate, double scale);
[[nodiscard]] int ToCoordinate(int pixels, double scale);
// A rectangle of pixels in coordinates. The size is converted on its own, so that a window of a
// picture's size gives back the picture's size in coordinates wherever it stands.
[[nodiscard]] PixelRect ToCoordinates(const RECT& pixels, double scale);

// A font's height in pixels for its size in points, at `dpi`.
[[nodiscard]] int FontPixelHeight(int points, unsigned dpi);

// The scale of screen coordinates the core works in where no window names it (popup menus, the
// cursor): that of our active window, which the core measured them by; 1 where none of our
// windows is active (the tray).
[[nodiscard]] double ScreenCoordinateScale();

}  // namespace qv::win32
