#include "platform/qt/qt_cursor.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCursor>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace qv {
namespace {

// Button 1 of the X server's pointer is the primary button: the server applies the user's
// button mapping, so with swapped buttons it is the physical right one.
std::optional<bool> X11PrimaryButtonDown() {
  // Other platforms may offer the interface without a server connection (offscreen does).
  if (QGuiApplication::platformName() != u"xcb") return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return std::nullopt;
  const auto cookie = xcb_query_pointer(connection, screen->root);
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
      xcb_query_pointer_reply(connection, cookie, nullptr), &std::free);
  if (!reply) return std::nullopt;
  return (reply->mask & XCB_BUTTON_MASK_1) != 0;
}

}  // namespace

bool QtCursor::PrimaryButtonDown() const {
  if (const auto down = X11PrimaryButtonDown()) return *down;
  // Elsewhere Qt's own record of the last button events has to do; Qt's left button is the
  // primary one.
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

PixelPoint QtCursor::Position() const {
  const QPoint at = QCursor::pos();
  return {.x = at.x(), .y = at.y()};
}

void QtCursor::SetShape(CursorShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  if (shape == CursorShape::HandPoint) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace qv
