#pragma once
// Shared by the desktop tests: whether their main brought up an X server with a tray host, and
// waiting on the Qt loop for what the desktop does in its own time.

#include <functional>
#include <string>

#include "platform/qt/qt_event_loop.h"

namespace qv::test {

extern bool desktopReady;
// Why desktopReady is false.
extern std::string desktopMissing;

// Processes events until done() holds or ms passed; whether it held.
inline bool WaitFor(QtEventLoop& loop, int ms, const std::function<bool()>& done) {
  auto deadline = loop.CreateTimer();
  bool expired = false;
  deadline->SetInterval(ms);
  deadline->SetHandler([&] { expired = true; });
  deadline->Start();
  (void)loop.WaitUntil([&] { return expired || done(); });
  return done();
}

}  // namespace qv::test
