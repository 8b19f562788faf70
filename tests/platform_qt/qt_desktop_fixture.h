#pragma once
// Set by the desktop tests' main: an X server with a tray host is up.

namespace qv::test {
extern bool desktopReady;
}
