#pragma once
// Tells when another window takes the foreground, through an out-of-context WinEvent hook on
// EVENT_SYSTEM_FOREGROUND: the events arrive on the thread that made the watch, which must
// dispatch window messages. The key capture and the focus source each keep one.

#include <windows.h>

#include <functional>

namespace qv::win32 {

class ForegroundWatch {
 public:
  explicit ForegroundWatch(std::function<void(HWND window)> changed);
  ~ForegroundWatch();
  ForegroundWatch(const ForegroundWatch&) = delete;
  ForegroundWatch& operator=(const ForegroundWatch&) = delete;

  // False where the system refused the hook: no change is ever told then.
  [[nodiscard]] bool Active() const { return hook_ != nullptr; }

  // From the hook procedure; not for callers.
  void OnEvent(HWINEVENTHOOK hook, HWND window) const;

 private:
  HWINEVENTHOOK hook_ = nullptr;
  std::function<void(HWND)> changed_;
};

}  // namespace qv::win32
