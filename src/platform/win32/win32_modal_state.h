#pragma once
// Whether one of the program's modal windows is open on the Win32 message loop.

namespace qv::win32 {

// A menu is tracked, or `mainWindow` (an HWND) is disabled: a modal window of the program, a
// message box or a file dialog disables it while open, and a download does too.
[[nodiscard]] bool ModalWindowOpen(void* mainWindow);

}  // namespace qv::win32
