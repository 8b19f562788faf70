#include "platform/linux/x11_focus_source.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/linux/fd_watch_thread.h"
#include "platform/linux/proc_program.h"

namespace qv::linux_focus {
namespace {

struct Atoms {
  xcb_atom_t activeWindow = XCB_ATOM_NONE;
  xcb_atom_t wmPid = XCB_ATOM_NONE;
};

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply != nullptr) atom = reply->atom;
  std::free(reply);
  return atom;
}

// The first 32-bit item of a property, if it has one of that type.
std::optional<std::uint32_t> Cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1), nullptr);
  std::optional<std::uint32_t> value;
  if (reply != nullptr && reply->type == type && reply->format == 32 &&
      xcb_get_property_value_length(reply) >= 4) {
    std::memcpy(&value.emplace(), xcb_get_property_value(reply), 4);
  }
  std::free(reply);
  return value;
}

// WM_CLASS holds the instance name and the class name, each ended by a NUL; the class names
// the program ("xterm", "x.exe" for a Wine window).
std::string WindowClass(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
  std::string text;
  if (reply != nullptr && reply->format == 8) {
    text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  const std::size_t first = text.find('\0');
  if (first == std::string::npos) return text;
  std::string name = text.substr(first + 1);
  if (const std::size_t end = name.find('\0'); end != std::string::npos) name.resize(end);
  return name.empty() ? text.substr(0, first) : name;
}

class X11FocusSource final : public FocusSource {
 public:
  X11FocusSource(EventLoop& loop, xcb_connection_t* connection, xcb_window_t root, Atoms atoms)
      : loop_(loop), c_(connection), root_(root), atoms_(atoms) {}
  ~X11FocusSource() override {
    watch_.reset();  // joins the thread before the connection goes
    *alive_ = false;
    xcb_disconnect(c_);
  }
  X11FocusSource(const X11FocusSource&) = delete;
  X11FocusSource& operator=(const X11FocusSource&) = delete;

  [[nodiscard]] bool Start() {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    // The window that has the focus already counts as the first change.
    Report();
    watch_ =
        linux_hid::FdWatchThread::Start(xcb_get_file_descriptor(c_), [this] { return Drain(); });
    return watch_ != nullptr;
  }

  std::string_view Name() const override { return "x11"; }
  void SetFocusHandler(std::function<void(const ForegroundProgram&)> handler) override {
    handler_ = std::move(handler);
  }
  std::string ResolvePath(const std::string& path) const override { return ResolveLinks(path); }

 private:
  // On the watch thread: every event the connection holds; false ends the thread when the
  // X server went away.
  bool Drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      const bool focus =
          (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
          reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atoms_.activeWindow;
      std::free(event);
      if (focus) Report();
    }
    return xcb_connection_has_error(c_) == 0;
  }

  void Report() {
    const auto window = Cardinal(c_, root_, atoms_.activeWindow, XCB_ATOM_WINDOW);
    if (!window || window == lastWindow_) return;
    lastWindow_ = window;
    // No window (the desktop, or under Wayland a window that is not XWayland's) is a program
    // that no game path names.
    ForegroundProgram program;
    if (*window != XCB_WINDOW_NONE) {
      const auto pid = Cardinal(c_, *window, atoms_.wmPid, XCB_ATOM_CARDINAL);
      program = DescribeProcess(pid ? static_cast<int>(*pid) : 0, WindowClass(c_, *window));
    }
    loop_.Post([this, alive = alive_, program = std::move(program)] {
      if (*alive && handler_) handler_(program);
    });
  }

  EventLoop& loop_;
  xcb_connection_t* c_;
  xcb_window_t root_;
  Atoms atoms_;
  std::optional<std::uint32_t> lastWindow_;  // the watch thread's own
  std::function<void(const ForegroundProgram&)> handler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<linux_hid::FdWatchThread> watch_;
};

}  // namespace

std::unique_ptr<FocusSource> CreateX11FocusSource(EventLoop& loop, const std::string& display) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  const Atoms atoms{Intern(c, "_NET_ACTIVE_WINDOW"), Intern(c, "_NET_WM_PID")};
  auto source = std::make_unique<X11FocusSource>(loop, c, screens.data->root, atoms);
  if (!source->Start()) return nullptr;
  return source;
}

}  // namespace qv::linux_focus
