#pragma once
// The game of the real-desktop tests: a test program started again with a flag runs this.

namespace qv::test {

// A mapped X11 window of class "arena"/"Arena" with _NET_WM_PID, as toolkits set them; it stays
// until killed. The exit status of the process.
int RunX11FocusClient();

}  // namespace qv::test
