/*
 * Passes the keys of a low-level keyboard hook to one handler, but only while a window of this
 * process is in front, and tells a second handler when that foreground state flips. KeyboardProc
 * has no context, so it reaches the object through the file-wide installedSource, which Install
 * sets and Remove (also run by the destructor) clears. A stroke the handler returns true for is
 * swallowed; any other goes on to the next hook. SetActivationHandler starts one foreground watch,
 * and OnForegroundChanged reports only real changes of state.
 */
#include "platform/win32/win32_keyboard_source.h"

#include <windows.h>

#include "platform/win32/foreground_watch.h"

namespace qv::win32 {
namespace {

// A hook procedure has no context of its own: the one installed source.
Win32KeyboardSource* installedSource = nullptr;

bool ForegroundIsOurs() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId();
}

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  // Only HC_ACTION carries a key; keys typed while another program is in front pass on untouched.
  if (code == HC_ACTION && installedSource != nullptr && ForegroundIsOurs()) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const KeyStroke stroke{.virtualKey = key->vkCode,
                           .scanCode = key->scanCode,
                           .flags = key->flags & kHookFlagsForTables,
                           .time = key->time};
    // A nonzero return keeps the key from later hooks and from the window it was meant for.
    if (installedSource->OnKey(stroke)) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

Win32KeyboardSource::Win32KeyboardSource() = default;

Win32KeyboardSource::~Win32KeyboardSource() {
  Remove();
}

bool Win32KeyboardSource::Install(KeyHandler handler) {
  // The hook procedure serves a single source, so a second one is refused; installing the same
  // source again only replaces its handler.
  if (installedSource != nullptr && installedSource != this) return false;
  handler_ = std::move(handler);
  if (hook_ != nullptr) return true;
  hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProc, GetModuleHandleW(nullptr), 0);
  // The handler is dropped on failure so that OnKey and Installed agree that nothing is installed.
  if (hook_ == nullptr) {
    handler_ = {};
    return false;
  }
  installedSource = this;
  return true;
}

void Win32KeyboardSource::Remove() {
  if (hook_ == nullptr) return;
  UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
  hook_ = nullptr;
  handler_ = {};
  if (installedSource == this) installedSource = nullptr;
}

void Win32KeyboardSource::SetActivationHandler(std::function<void(bool active)> handler) {
  activation_ = std::move(handler);
  if (foregroundWatch_ != nullptr || !activation_) return;
  // The state is read before the watch starts, so its first callback reports a change only if
  // there is one.
  active_ = ForegroundIsOurs();
  foregroundWatch_ = std::make_unique<ForegroundWatch>([this](HWND) { OnForegroundChanged(); });
}

bool Win32KeyboardSource::OnKey(const KeyStroke& stroke) {
  if (!handler_) return false;
  // The handler may remove the hook, and with it the stored handler.
  auto handler = handler_;
  return handler(stroke);
}

void Win32KeyboardSource::OnForegroundChanged() {
  const bool active = ForegroundIsOurs();
  if (active == active_) return;
  active_ = active;
  if (!activation_) return;
  // Copied because the handler may replace activation_ while it runs.
  auto handler = activation_;
  handler(active);
}

}  // namespace qv::win32
