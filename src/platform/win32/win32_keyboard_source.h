#pragma once
// The KeyboardSource port on a low-level keyboard hook (WH_KEYBOARD_LL): the keys come with
// their scan code and the hook's own flags, which are what the key tables read. The hook sees
// every key of the session, so it hands on only those typed while a window of this program is
// in the foreground. The hook runs on the thread that installs it, which must dispatch window
// messages; one source is installed at a time.

#include <functional>
#include <memory>

#include "platform/keyboard_source.h"

namespace qv::win32 {

class ForegroundWatch;

class Win32KeyboardSource final : public KeyboardSource {
 public:
  Win32KeyboardSource();
  ~Win32KeyboardSource() override;
  Win32KeyboardSource(const Win32KeyboardSource&) = delete;
  Win32KeyboardSource& operator=(const Win32KeyboardSource&) = delete;

  [[nodiscard]] bool Install(KeyHandler handler) override;
  void Remove() override;
  [[nodiscard]] bool Installed() const override { return hook_ != nullptr; }
  void SetActivationHandler(std::function<void(bool active)> handler) override;

  // From the hook procedure: true to swallow the key.
  [[nodiscard]] bool OnKey(const KeyStroke& stroke);
  // From the foreground watch.
  void OnForegroundChanged();

 private:
  void* hook_ = nullptr;  // HHOOK
  std::unique_ptr<ForegroundWatch> foregroundWatch_;
  KeyHandler handler_;
  std::function<void(bool)> activation_;
  bool active_ = false;
};

// The flags of the hook that the key tables read: extended, injected, released.
inline constexpr std::uint32_t kHookFlagsForTables = 0x01 | 0x10 | 0x80;

}  // namespace qv::win32
