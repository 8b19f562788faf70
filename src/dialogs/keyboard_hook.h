#pragma once
// Key capture for the hot-key and key-repeat dialogs: the application's keystrokes, taken only
// while the setup window wants them and the program is the active application, are turned
// into KeyIndex values for the dialog's key field and kept from every other window.

#include <cstdint>
#include <string>

#include "keys/key_codes.h"
#include "platform/key_names.h"
#include "platform/keyboard_source.h"

namespace qv {

// What the capture asks of the window it captures for.
class KeyCaptureTarget {
 public:
  virtual ~KeyCaptureTarget() = default;
  // The window is the active one.
  [[nodiscard]] virtual bool CaptureWindowActive() const = 0;
  // Its key field is visible and has the focus.
  [[nodiscard]] virtual bool CaptureFieldFocused() const = 0;
  virtual void ShowCapturedKey(const std::string& name, KeyIndex key) = 0;
};

class KeyboardHook {
 public:
  KeyboardHook(KeyboardSource& source, const KeyNames& names, KeyCaptureTarget& target);
  ~KeyboardHook();
  KeyboardHook(const KeyboardHook&) = delete;
  KeyboardHook& operator=(const KeyboardHook&) = delete;

  // Starts or stops taking keystrokes; a start that fails is tried again by the next call.
  void InstallKeyboardHook(bool on);
  // The same after clearing the repeat filter; with `remember`, also what activating the
  // program again restores.
  void SetKeyboardHook(bool on, bool remember);
  // The decision for one keystroke: true consumes it.
  [[nodiscard]] bool HandleKeyEvent(std::uint32_t virtualKey, std::uint32_t scanCode,
                                    std::uint32_t flags, std::uint32_t time);

  void ApplicationActivate();
  void ApplicationDeactivate();

  [[nodiscard]] bool HookWanted() const { return hookWanted_; }
  [[nodiscard]] bool Installed() const { return source_.Installed(); }

 private:
  [[nodiscard]] bool HookProcedure(const KeyStroke& stroke);

  KeyboardSource& source_;
  const KeyNames& names_;
  KeyCaptureTarget& target_;
  bool hookWanted_ = false;
  KeyUsage lastUsage_ = kNoUsage;
  std::uint32_t lastFlags_ = 0;
};

}  // namespace qv
