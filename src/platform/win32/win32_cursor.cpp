/*
 * Reads the mouse's primary button and position, and sets the cursor shape, using Win32 calls and
 * the core's coordinate scale.
 */
#include "platform/win32/win32_cursor.h"

#include <windows.h>

#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_window.h"

namespace qv::win32 {

bool Win32Cursor::PrimaryButtonDown() const {
  // GetAsyncKeyState reads the physical buttons, before any swap.
  const int button = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(button) & 0x8000) != 0;
}

PixelPoint Win32Cursor::Position() const {
  POINT at{};
  if (!GetCursorPos(&at)) return {};
  // Screen pixels become core coordinates. A failed read gives the default point.
  const double scale = ScreenCoordinateScale();
  return {.x = ToCoordinate(at.x, scale), .y = ToCoordinate(at.y, scale)};
}

void Win32Cursor::SetShape(CursorShape shape) {
  shape_ = shape;
  HCURSOR cursor = LoadCursorW(nullptr, shape == CursorShape::HandPoint ? IDC_HAND : IDC_ARROW);
  SetApplicationCursor(cursor);
  // SetCursor changes the shape at once, without waiting for the next cursor message.
  SetCursor(cursor);
}

}  // namespace qv::win32
