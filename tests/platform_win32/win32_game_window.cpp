// A game's stand-in for the focus tests: a second process with a window of class
// "GameWindowClass". It sets the named event of its first argument once the window is up, takes
// the foreground with "--foreground", and ends when the window is closed.

#include <windows.h>

#include <cstring>

namespace {

LRESULT CALLBACK GameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = GameProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"GameWindowClass";
  if (RegisterClassExW(&windowClass) == 0) return 1;
  HWND window = CreateWindowExW(0, L"GameWindowClass", L"Game", WS_OVERLAPPEDWINDOW, 40, 40, 200,
                                150, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  // Shown without activation unless asked: a test of the shell's messages wants no real
  // activation besides the one it sends.
  const bool foreground = argc > 2 && std::strcmp(argv[2], "--foreground") == 0;
  ShowWindow(window, foreground ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (foreground) SetForegroundWindow(window);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  if (ready == nullptr || SetEvent(ready) == FALSE) return 1;
  CloseHandle(ready);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
