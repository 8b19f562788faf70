// Starts a program and prints how many milliseconds pass until the X server shows a sign of it:
//   x_wait tray NAME -- PROGRAM ARGS...   a window named NAME embedded in a tray and mapped
//   x_wait map NAME -- PROGRAM ARGS...    a top-level window named NAME mapped
// It listens to the server's own notifications instead of polling, so the wait costs nothing
// and the figure is as exact as the event's arrival. Prints "MS PID" and leaves the program
// running; exits 1 (and kills the program) after 20 s without the sign.
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int PropertyIs(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                      const char* value) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, property, XCB_ATOM_ANY, 0, 256), NULL);
  if (!r) return 0;
  const int len = xcb_get_property_value_length(r);
  const int n = (int)strlen(value);
  // WM_CLASS holds the instance first, NUL-terminated.
  const int same = len >= n && memcmp(xcb_get_property_value(r), value, n) == 0 &&
                   (len == n || ((const char*)xcb_get_property_value(r))[n] == '\0');
  free(r);
  return same;
}

// Its title, or for a tray icon that may have none, its class's instance name.
static int HasName(xcb_connection_t* c, xcb_window_t w, const char* name) {
  return PropertyIs(c, w, XCB_ATOM_WM_NAME, name) || PropertyIs(c, w, XCB_ATOM_WM_CLASS, name);
}

static xcb_window_t Parent(xcb_connection_t* c, xcb_window_t w) {
  xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), NULL);
  if (!r) return XCB_NONE;
  const xcb_window_t parent = r->parent;
  free(r);
  return parent;
}

static int Viewable(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), NULL);
  if (!r) return 0;
  const int viewable = r->map_state == XCB_MAP_STATE_VIEWABLE;
  free(r);
  return viewable;
}

static void Listen(xcb_connection_t* c, xcb_window_t w, uint32_t mask) {
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0 ||
      (strcmp(argv[1], "tray") != 0 && strcmp(argv[1], "map") != 0)) {
    fprintf(stderr, "usage: x_wait tray|map NAME -- PROGRAM ARGS...\n");
    return 2;
  }
  const int tray = strcmp(argv[1], "tray") == 0;
  const char* name = argv[2];
  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "x_wait: no X display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // New top-level windows, reparenting away from the root (a tray's embedding) and maps.
  Listen(c, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  xcb_flush(c);

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's output is not ours to read, and a full pipe would stall it.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  struct pollfd pfd = {.fd = xcb_get_file_descriptor(c), .events = POLLIN};
  // Windows a tray took in. The icon shows when it has its name and it and every window above
  // it are mapped, in whichever order these come: hear all of them.
  xcb_window_t taken[16];
  int takenCount = 0;
  while (NowMs() - start < 20000) {
    xcb_generic_event_t* e;
    while ((e = xcb_poll_for_event(c)) != NULL) {
      const uint8_t type = e->response_type & 0x7f;
      int shown = 0;
      if (type == XCB_REPARENT_NOTIFY && tray) {
        const xcb_reparent_notify_event_t* r = (const xcb_reparent_notify_event_t*)e;
        if (r->parent != root && takenCount < 16) {
          taken[takenCount++] = r->window;
          Listen(c, r->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
          for (xcb_window_t w = r->parent; w != XCB_NONE && w != root; w = Parent(c, w)) {
            Listen(c, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
          }
          xcb_flush(c);
        }
      }
      if (tray) {
        for (int i = 0; i < takenCount && !shown; ++i) {
          shown = HasName(c, taken[i], name) && Viewable(c, taken[i]);
        }
      } else if (type == XCB_MAP_NOTIFY) {
        const xcb_window_t w = ((const xcb_map_notify_event_t*)e)->window;
        shown = Parent(c, w) == root && HasName(c, w, name);
      }
      free(e);
      if (shown) {
        printf("%.1f %d\n", NowMs() - start, (int)pid);
        return 0;
      }
    }
    poll(&pfd, 1, 100);
  }
  kill(pid, SIGTERM);
  fprintf(stderr, "x_wait: no sign of %s within 20 s\n", name);
  return 1;
}
