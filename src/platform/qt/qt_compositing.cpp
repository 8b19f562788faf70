/*
 * Decides through Qt's XCB connection whether the desktop is composited. Any platform other than
 * xcb answers false, and XWayland answers true. Plain X11 answers according to whether the
 * compositing manager selection of screen 0 has an owner. Each helper sends one request, then
 * waits for its reply, which the Reply alias frees with std::free.
 */
#include "platform/qt/qt_compositing.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace qv {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool HasExtension(xcb_connection_t* connection, const char* name) {
  const auto cookie =
      xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(name)), name);
  const Reply<xcb_query_extension_reply_t> reply(
      xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
  // A missing reply counts as absent.
  return reply && reply->present != 0;
}

bool SelectionOwned(xcb_connection_t* connection, const char* name) {
  const auto atomCookie =
      xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
  const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, atomCookie, nullptr),
                                            &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;  // nobody ever claimed it
  const auto ownerCookie = xcb_get_selection_owner(connection, atom->atom);
  const Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
  return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

bool CompositingManagerRunning() {
  if (QGuiApplication::platformName() != u"xcb") return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A non-empty WAYLAND_DISPLAY, or the XWAYLAND extension on the server, counts as XWayland.
  if ((wayland != nullptr && wayland[0] != '\0') || HasExtension(connection, "XWAYLAND")) {
    return true;
  }
  // The selection of screen 0: the program opens its windows on the default screen.
  return SelectionOwned(connection, "_NET_WM_CM_S0");
}

}  // namespace qv
