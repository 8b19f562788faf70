#include "platform/win32/win32_focus_source.h"

#include <windows.h>

#include <string_view>
#include <utility>

#include "platform/win32/foreground_watch.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_procedure.h"

namespace qv::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"qv217r.FocusNotifications";
// Longer than any class name Windows registers (256) and any path the wide calls take.
constexpr DWORD kClassNameChars = 257;
constexpr DWORD kLongPathChars = 32768;

std::string ClassName(HWND window) {
  std::wstring name(kClassNameChars, L'\0');
  const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  name.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return Utf8FromWide(name);
}

// The process's executable as Windows names it; empty when the process cannot be opened (one
// of a more privileged user, or gone).
std::string ImagePath(DWORD pid) {
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.Valid()) return {};
  std::wstring path(kLongPathChars, L'\0');
  DWORD length = kLongPathChars;
  if (QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length) == FALSE) return {};
  path.resize(length);
  return Utf8FromWide(path);
}

ForegroundProgram Describe(HWND window) {
  ForegroundProgram program;
  program.namesIgnoreCase = true;
  if (window == nullptr) return program;
  program.windowClass = ClassName(window);
  DWORD pid = 0;
  if (GetWindowThreadProcessId(window, &pid) == 0) return program;
  program.executable = ImagePath(pid);
  // A pid without its executable would name nothing: the window class is all there is then.
  if (!program.executable.empty()) program.pid = static_cast<int>(pid);
  return program;
}

// "\\?\C:\x" is "C:\x"; "\\?\UNC\server\share" is "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLong = L"\\\\?\\";
  if (path.starts_with(kUnc)) return L"\\\\" + path.substr(kUnc.size());
  if (path.starts_with(kLong)) return path.substr(kLong.size());
  return path;
}

}  // namespace

std::unique_ptr<Win32FocusSource> Win32FocusSource::Create(
    EventLoop& loop, const std::function<void(const std::string&)>& log) {
  std::unique_ptr<Win32FocusSource> source(new Win32FocusSource(loop));
  if (MakeHiddenWindow(kWindowClass, HiddenWindowKind::TopLevel, source.get()) == nullptr) {
    if (log) log("following the game: no focus source (its window cannot be made)");
    return nullptr;
  }
  source->Listen();
  if (log) log(source->ListeningText());
  // The window in the foreground now counts as the first change.
  source->OnActivated(GetForegroundWindow());
  return source;
}

Win32FocusSource::Win32FocusSource(EventLoop& loop) : loop_(loop) {}

std::intptr_t Win32FocusSource::OnMessage(unsigned message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
  if (shellMessage_ != 0 && message == shellMessage_) {
    // A rude activation is a full-screen program taking the foreground: games, often.
    if (wParam == HSHELL_WINDOWACTIVATED || wParam == HSHELL_RUDEAPPACTIVATED) {
      OnActivated(reinterpret_cast<HWND>(lParam));
    }
    return 0;
  }
  return DefWindowProcW(static_cast<HWND>(window_), message, wParam, lParam);
}

void Win32FocusSource::Listen() {
  shellMessage_ = RegisterWindowMessageW(L"SHELLHOOK");
  shellHooked_ = shellMessage_ != 0 && RegisterShellHookWindow(static_cast<HWND>(window_)) != FALSE;
  foregroundWatch_ =
      std::make_unique<ForegroundWatch>([this](HWND window) { OnActivated(window); });
}

std::string Win32FocusSource::ListeningText() const {
  std::string line = "following the game: focus source " + std::string(Name());
  if (shellHooked_) return line;
  // Wine takes no shell hook window, and Wine 8 raises no foreground event either: there the
  // source stays silent.
  if (foregroundWatch_->Active())
    return line + ", on foreground events only (the shell hook was refused)";
  return line + ", which the system tells of no window activation";
}

Win32FocusSource::~Win32FocusSource() {
  foregroundWatch_.reset();
  if (shellHooked_) DeregisterShellHookWindow(static_cast<HWND>(window_));
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
  *alive_ = false;
}

void Win32FocusSource::OnActivated(void* window) {
  // Both notifications tell of the same activation: the second changes nothing.
  if (reported_ && window == lastWindow_) return;
  reported_ = true;
  lastWindow_ = window;
  // Described now, while the window is there; handed on from the loop, since the handler may
  // start a download, which waits on the loop.
  loop_.Post([this, alive = alive_, program = Describe(static_cast<HWND>(window))] {
    if (*alive && handler_) handler_(program);
  });
}

std::string Win32FocusSource::ResolvePath(const std::string& path) const {
  const std::wstring wide = WideFromUtf8(path);
  // No access asked for: the handle only names the file, whoever has it open.
  const UniqueHandle file(CreateFileW(wide.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return path;
  std::wstring resolved(kLongPathChars, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file.Get(), resolved.data(), kLongPathChars,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= kLongPathChars) return path;
  resolved.resize(length);
  return Utf8FromWide(WithoutLongPrefix(std::move(resolved)));
}

}  // namespace qv::win32
