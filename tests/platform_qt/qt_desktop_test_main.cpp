// The tray and pointer adapters on a real X server: a private Xvfb with trayer as the tray
// host, driven by xdotool. Every test is skipped (failed under CI=true) with the reason when
// that desktop cannot be had.
#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "desktop_processes.h"
#include "qt_desktop_fixture.h"

namespace qv::test {
bool desktopReady = false;
std::string desktopMissing;
}  // namespace qv::test

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pid_t xvfb = -1;
  pid_t trayer = -1;
  // Listing the tests (as the build does to register them) needs no desktop.
  const bool listing = GTEST_FLAG_GET(list_tests);
  const bool tools = !listing && std::system("command -v Xvfb trayer xdotool >/dev/null 2>&1") == 0;
  const std::string display = tools ? qv::test::StartXvfb(xvfb) : std::string();
  if (!display.empty()) {
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    trayer = qv::test::Spawn("trayer", {"--edge", "top", "--align", "right", "--widthtype",
                                        "request", "--height", "32", "--SetDockType", "true"});
  } else {
    // Nothing to show on: the tests skip themselves.
    qv::test::desktopMissing = tools ? "Xvfb did not start" : "Xvfb, trayer or xdotool missing";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    QElapsedTimer waited;
    waited.start();
    while (!display.empty() && !QSystemTrayIcon::isSystemTrayAvailable() &&
           waited.elapsed() < 30000) {
      QCoreApplication::processEvents();
      usleep(20000);
    }
    qv::test::desktopReady = !display.empty() && QSystemTrayIcon::isSystemTrayAvailable();
    // A loaded machine may take its time; trayer not docking in 30 s is reported, not passed.
    if (!display.empty() && !qv::test::desktopReady) {
      qv::test::desktopMissing = "trayer offered no tray within 30 s";
    }
    result = RUN_ALL_TESTS();
  }
  qv::test::Stop(trayer);
  qv::test::Stop(xvfb);
  return result;
}
