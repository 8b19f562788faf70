// What the shell and the system do to a running program, from outside it: finds the program by
// its main window's class and caption and works on all top-level windows of its process.
//   taskbar     prints the captions the taskbar lists (visible windows that are unowned and no
//               tool windows, or that ask for a button), one a line
//   resume      tells every window that the system resumed from sleep (WM_POWERBROADCAST)
//   endsession  asks every window whether the session may end (WM_QUERYENDSESSION), prints
//               the windows that refused or did not answer within 5 s, tells every window that
//               it ends (WM_ENDSESSION), then ends the process as Windows does after that
// Usage: win32_session_probe.exe CLASS CAPTION taskbar|resume|endsession
// Exit status: 0 done, 1 usage, 2 no such window, 5 a window held the session's end up.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace {

constexpr UINT kAnswerMs = 5000;

std::vector<HWND> WindowsOf(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->pid) s->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Caption(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return qv::win32::Utf8FromWide(text);
}

bool OnTaskbar(HWND hwnd) {
  const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  const bool listed = (ex & WS_EX_APPWINDOW) != 0 ||
                      (GetWindow(hwnd, GW_OWNER) == nullptr && (ex & WS_EX_TOOLWINDOW) == 0);
  return IsWindowVisible(hwnd) && listed;
}

int EndSession(DWORD pid, const std::vector<HWND>& windows) {
  int held = 0;
  for (HWND hwnd : windows) {
    DWORD_PTR answer = FALSE;
    const LRESULT sent = SendMessageTimeoutW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                             SMTO_ABORTIFHUNG, kAnswerMs, &answer);
    if (sent == 0 || answer == FALSE) {
      std::printf("held up by %s\n", Caption(hwnd).c_str());
      ++held;
    }
  }
  for (HWND hwnd : windows) {
    DWORD_PTR unused = 0;
    SendMessageTimeoutW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kAnswerMs,
                        &unused);
  }
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
    TerminateProcess(process, 0);
    WaitForSingleObject(process, kAnswerMs);
    CloseHandle(process);
  }
  return held == 0 ? 0 : 5;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: win32_session_probe CLASS CAPTION taskbar|resume|endsession\n");
    return 1;
  }
  HWND main = FindWindowW(argv[1], argv[2]);
  if (main == nullptr) return 2;
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  const std::vector<HWND> windows = WindowsOf(pid);
  const std::wstring command = argv[3];
  if (command == L"taskbar") {
    for (HWND hwnd : windows) {
      if (OnTaskbar(hwnd)) std::printf("%s\n", Caption(hwnd).c_str());
    }
    return 0;
  }
  if (command == L"resume") {
    for (HWND hwnd : windows) {
      DWORD_PTR unused = 0;
      SendMessageTimeoutW(hwnd, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, SMTO_ABORTIFHUNG,
                          kAnswerMs, &unused);
    }
    return 0;
  }
  if (command == L"endsession") return EndSession(pid, windows);
  return 1;
}
