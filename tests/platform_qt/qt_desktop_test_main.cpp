// The tray and pointer adapters on a real X server: a private Xvfb with trayer as the tray
// host, driven by xdotool. Every test is skipped when those programs are missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "qt_desktop_fixture.h"

namespace {

pid_t Spawn(const char* program, char* const argv[]) {
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(program, argv);
    _exit(127);
  }
  return pid;
}

// Starts Xvfb on a free display; its number, or -1.
int StartXvfb(pid_t& pid) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const std::string fd = std::to_string(pipeFds[1]);
  char* const argv[] = {const_cast<char*>("Xvfb"),
                        const_cast<char*>("-displayfd"),
                        const_cast<char*>(fd.c_str()),
                        const_cast<char*>("-screen"),
                        const_cast<char*>("0"),
                        const_cast<char*>("800x600x24"),
                        const_cast<char*>("-nolisten"),
                        const_cast<char*>("tcp"),
                        nullptr};
  pid = Spawn("Xvfb", argv);
  close(pipeFds[1]);
  char buffer[16] = {};
  const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
  close(pipeFds[0]);
  return got > 0 ? std::atoi(buffer) : -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

namespace qv::test {
bool desktopReady = false;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pid_t xvfb = -1;
  pid_t trayer = -1;
  // Listing the tests (as the build does to register them) needs no desktop.
  const bool listing = GTEST_FLAG_GET(list_tests);
  const bool tools = !listing && std::system("command -v Xvfb trayer xdotool >/dev/null 2>&1") == 0;
  const int display = tools ? StartXvfb(xvfb) : -1;
  if (display >= 0) {
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    char* const args[] = {const_cast<char*>("trayer"),  const_cast<char*>("--edge"),
                          const_cast<char*>("top"),     const_cast<char*>("--align"),
                          const_cast<char*>("right"),   const_cast<char*>("--widthtype"),
                          const_cast<char*>("request"), const_cast<char*>("--height"),
                          const_cast<char*>("32"),      const_cast<char*>("--SetDockType"),
                          const_cast<char*>("true"),    nullptr};
    trayer = Spawn("trayer", args);
  } else {
    // Nothing to show on: the tests skip themselves.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    QElapsedTimer waited;
    waited.start();
    while (display >= 0 && !QSystemTrayIcon::isSystemTrayAvailable() && waited.elapsed() < 10000) {
      QCoreApplication::processEvents();
      usleep(20000);
    }
    qv::test::desktopReady = display >= 0 && QSystemTrayIcon::isSystemTrayAvailable();
    result = RUN_ALL_TESTS();
  }
  Stop(trayer);
  Stop(xvfb);
  return result;
}
