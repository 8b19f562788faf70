/*
 * Connects to the display named by DISPLAY, creates a 300x200 window on the first screen and sets
 * its _NET_WM_PID and WM_CLASS properties before mapping it. It then blocks reading events until
 * the connection fails.
 */
#include "x11_focus_client.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qv::test {

int RunX11FocusClient() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const char* pidName = "_NET_WM_PID";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(pidName)), pidName), nullptr);
  const auto pid = static_cast<std::uint32_t>(getpid());
  // If interning the atom fails, the window simply has no pid property.
  if (atom != nullptr) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
  }
  std::free(atom);
  // Instance and class as two null-terminated strings; sizeof also counts the last terminator.
  const char wmClass[] = "arena\0Arena";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof wmClass, wmClass);
  xcb_map_window(c, window);
  xcb_flush(c);
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
  xcb_disconnect(c);
  return 0;
}

}  // namespace qv::test
