// Shows a window, installs the keyboard hook and prints every key it is handed, with the
// layout's name of the key, until the given number of keys has come or ten seconds passed.
// "ready" on standard output says the hook is in place. The test script types the keys.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/win32_key_names.h"
#include "platform/win32/win32_keyboard_source.h"

namespace {

constexpr UINT_PTR kGiveUpTimer = 1;

HWND MakeWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"qv217r.KeyProbe";
  RegisterClassW(&windowClass);
  HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, L"qv217r-key-probe", WS_OVERLAPPEDWINDOW, 100,
                      100, 300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return nullptr;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  const int wanted = argc > 1 ? std::atoi(argv[1]) : 1;
  HWND window = MakeWindow();
  if (window == nullptr) return 2;
  auto names = qv::win32::CreateWin32KeyNames();
  names->Reload();
  int seen = 0;
  qv::win32::Win32KeyboardSource source;
  const bool installed = source.Install([&](const qv::KeyStroke& stroke) {
    const std::string name = names->KeyName(stroke.scanCode, (stroke.flags & 0x01) != 0);
    std::printf("scan=0x%02x flags=0x%02x name=%s\n", static_cast<unsigned>(stroke.scanCode),
                static_cast<unsigned>(stroke.flags), name.c_str());
    std::fflush(stdout);
    if (++seen >= wanted) PostQuitMessage(0);
    return true;
  });
  if (!installed) return 3;
  std::printf("key16=%s\nready\n", names->KeyName(16, false).c_str());
  std::fflush(stdout);
  SetTimer(window, kGiveUpTimer, 10000, nullptr);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.wParam == kGiveUpTimer) break;
    DispatchMessageW(&message);
  }
  source.Remove();
  DestroyWindow(window);
  return seen >= wanted ? 0 : 1;
}
