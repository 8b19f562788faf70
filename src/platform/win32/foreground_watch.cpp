#include "platform/win32/foreground_watch.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv::win32 {
namespace {

// The events come without a pointer of ours; each thread keeps the watches it made.
thread_local std::vector<const ForegroundWatch*> watches;

void CALLBACK ForegroundProc(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG, DWORD,
                             DWORD) {
  if (event != EVENT_SYSTEM_FOREGROUND || object != OBJID_WINDOW) return;
  // Copied: a handler may end a watch.
  const std::vector<const ForegroundWatch*> now = watches;
  for (const ForegroundWatch* watch : now) {
    if (std::find(watches.begin(), watches.end(), watch) != watches.end()) {
      watch->OnEvent(hook, window);
    }
  }
}

}  // namespace

ForegroundWatch::ForegroundWatch(std::function<void(HWND)> changed) : changed_(std::move(changed)) {
  hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, ForegroundProc,
                          0, 0, WINEVENT_OUTOFCONTEXT);
  if (hook_ != nullptr) watches.push_back(this);
}

ForegroundWatch::~ForegroundWatch() {
  if (hook_ == nullptr) return;
  UnhookWinEvent(hook_);
  std::erase(watches, this);
}

void ForegroundWatch::OnEvent(HWINEVENTHOOK hook, HWND window) const {
  if (hook == hook_ && changed_) changed_(window);
}

}  // namespace qv::win32
