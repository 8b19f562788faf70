// The X11 focus source on a private Xvfb: windows of this process, with the properties a
// window manager and a client set, are made the active one by writing _NET_ACTIVE_WINDOW on
// the root window as a window manager does.

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/linux/poll_event_loop.h"
#include "platform/linux/x11_focus_source.h"
#include "platform_qt/desktop_processes.h"
#include "support/needs.h"

namespace qv::linux_focus {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

class X11Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) QV_NEEDS("Xvfb missing");
    display_ = test::StartXvfb(xvfb_);
    if (display_.empty()) QV_NEEDS("Xvfb did not start");
    c_ = xcb_connect((":" + display_).c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c_), 0);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    active_ = Atom(c_, "_NET_ACTIVE_WINDOW");
    pid_ = Atom(c_, "_NET_WM_PID");
  }
  void TearDown() override {
    if (c_ != nullptr) xcb_disconnect(c_);
    test::Stop(xvfb_);
  }

  // A window with WM_CLASS `wmClass` (its bytes as stored) and, unless 0, _NET_WM_PID `pid`.
  xcb_window_t Window(std::string_view wmClass, std::uint32_t pid) {
    const xcb_window_t window = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    if (pid != 0) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, pid_, XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    return window;
  }
  void Activate(xcb_window_t window) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, active_, XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_flush(c_);
  }
  // Waits up to 5 s for `count` reports.
  void WaitFor(const std::vector<ForegroundProgram>& seen, std::size_t count) {
    auto deadline = loop_.CreateTimer();
    bool late = false;
    deadline->SetInterval(5000);
    deadline->SetHandler([&] { late = true; });
    deadline->Start();
    (void)loop_.WaitUntil([&] { return late || seen.size() >= count; });
  }

  pid_t xvfb_ = -1;
  std::string display_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t active_ = 0;
  xcb_atom_t pid_ = 0;
  PollEventLoop loop_;
};

TEST_F(X11Focus, activeWindow_namesProcessAndClass_andNoWindowIsTheHomeProgram) {
  const auto self = static_cast<std::uint32_t>(::getpid());
  const struct {
    const char* name;
    std::string wmClass;
    std::uint32_t pid;
    int expectedPid;
    const char* expectedClass;
  } cases[] = {
      {"instance and class: the class", std::string("arena\0Arena\0", 12), self,
       static_cast<int>(self), "Arena"},
      {"an empty class: the instance", std::string("arena\0\0", 7), self, static_cast<int>(self),
       "arena"},
      {"no NUL at all: the whole text", "arena", 0, 0, "arena"},
      {"no pid: the class only", std::string("x\0Game.exe\0", 11), 0, 0, "Game.exe"},
  };
  std::vector<xcb_window_t> windows;
  for (const auto& c : cases) windows.push_back(Window(c.wmClass, c.pid));
  Activate(XCB_WINDOW_NONE);
  const auto source = CreateX11FocusSource(loop_, ":" + display_);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Name(), "x11");
  std::vector<ForegroundProgram> seen;
  source->SetFocusHandler([&](const ForegroundProgram& p) { seen.push_back(p); });
  // The focus at the start counts: no window.
  WaitFor(seen, 1);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    Activate(windows[i]);
    WaitFor(seen, i + 2);
  }
  // The desktop in front again: a program no game path names.
  Activate(XCB_WINDOW_NONE);
  WaitFor(seen, windows.size() + 2);
  ASSERT_EQ(seen.size(), windows.size() + 2);
  for (const std::size_t none : {std::size_t{0}, windows.size() + 1}) {
    EXPECT_EQ(seen[none].pid, 0) << none;
    EXPECT_EQ(seen[none].executable, "") << none;
    EXPECT_EQ(seen[none].windowClass, "") << none;
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto& c = cases[i];
    const ForegroundProgram& p = seen[i + 1];
    EXPECT_EQ(p.pid, c.expectedPid) << c.name;
    EXPECT_EQ(p.windowClass, c.expectedClass) << c.name;
    // Our own process stands for the window's program.
    if (c.expectedPid != 0) {
      EXPECT_NE(p.executable, "") << c.name;
    }
  }
}

}  // namespace
}  // namespace qv::linux_focus
