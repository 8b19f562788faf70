#pragma once
// The adapters' one window procedure. The object that owns a window is CreateWindowExW's
// creation parameter; from WM_NCCREATE on it sits in GWLP_USERDATA and knows its window, every
// later message goes to its OnMessage, and at WM_NCDESTROY, the last message a window gets, it
// is let go and told that its window is gone. The few messages before WM_NCCREATE
// (WM_GETMINMAXINFO) get the default handling.
//
// An owner has:
//   void SetWindowHandle(void* hwnd);  // its window at WM_NCCREATE, nullptr at WM_NCDESTROY
//   std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
// and answers what it does not handle with DefWindowProcW.

#include <windows.h>

namespace qv::win32 {

template <typename Owner>
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (created != nullptr) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      created->SetWindowHandle(hwnd);
    }
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (owner == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    owner->SetWindowHandle(nullptr);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return owner->OnMessage(message, wParam, lParam);
}

// What a window class differs in; the procedure is the owner's.
struct WindowClassLook {
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

// Registers the class on first use; a later use finds it. False when Windows refused.
[[nodiscard]] bool RegisterWindowClass(const wchar_t* className, WNDPROC procedure,
                                       const WindowClassLook& look);

struct WindowPlacement {
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // the owner of a popup, the parent of a child, or HWND_MESSAGE
  RECT rect{};            // left, top, width, height as CreateWindowExW takes them
};

// Makes a window of the class for `owner`, registering the class with the owner's procedure
// first; nullptr when either step failed.
template <typename Owner>
[[nodiscard]] HWND MakeWindow(const wchar_t* className, const WindowClassLook& look,
                              const WindowPlacement& placement, Owner* owner) {
  if (!RegisterWindowClass(className, &WindowProcedure<Owner>, look)) return nullptr;
  return CreateWindowExW(placement.exStyle, className, L"", placement.style, placement.rect.left,
                         placement.rect.top, placement.rect.right, placement.rect.bottom,
                         placement.parent, nullptr, GetModuleHandleW(nullptr), owner);
}

enum class HiddenWindowKind {
  // Broadcasts (TaskbarCreated, WM_POWERBROADCAST, session end), the shell hook and menu owners
  // need a top-level window.
  TopLevel,
  // Posted messages, timers and device notifications are enough for a message-only window,
  // which no broadcast reaches.
  MessageOnly,
};

// The never-shown windows the adapters receive the system's messages on.
template <typename Owner>
[[nodiscard]] HWND MakeHiddenWindow(const wchar_t* className, HiddenWindowKind kind, Owner* owner) {
  const bool topLevel = kind == HiddenWindowKind::TopLevel;
  return MakeWindow(className, {},
                    {.style = topLevel ? WS_POPUP : 0u,
                     .exStyle = topLevel ? static_cast<DWORD>(WS_EX_TOOLWINDOW) : 0u,
                     .parent = topLevel ? nullptr : HWND_MESSAGE},
                    owner);
}

}  // namespace qv::win32
