#pragma once
// The never-shown windows the adapters receive the system's messages on: the tray icon's and
// the menus' owner, the shell hook, the power broadcasts, the device notifications.

#include <windows.h>

namespace qv::win32 {

enum class HiddenWindowKind {
  // Broadcasts (TaskbarCreated, WM_POWERBROADCAST), the shell hook and menu owners need a
  // top-level window.
  TopLevel,
  // Device notifications are enough for a message-only window, which no broadcast reaches.
  MessageOnly,
};

// Registers the class on first use (later uses find it) and makes the window; `self` is in
// GWLP_USERDATA once it returns, and the creation parameter before that. nullptr on failure.
[[nodiscard]] HWND MakeHiddenWindow(const wchar_t* className, WNDPROC procedure,
                                    HiddenWindowKind kind, void* self);

}  // namespace qv::win32
