#pragma once
// Whether one of the program's modal windows is open on the Qt loop.

namespace qv {

// A message box, a dialog, a file dialog or a popup menu of this program is open: each runs
// its own event loop over the main one, and the tray's menu shows as a popup without one.
[[nodiscard]] bool QtModalWindowOpen();

}  // namespace qv
