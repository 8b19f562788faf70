#pragma once
// The application's keystrokes while it is the active application, for capturing keys in a
// dialog. Keys come as PC scan codes (set 1) with the flags of the Windows low-level keyboard
// hook, which the key tables expect: extended 0x01, injected 0x10, released 0x80. A held key
// arrives as repeated presses.

#include <cstdint>
#include <functional>

namespace qv {

struct KeyStroke {
  std::uint32_t virtualKey = 0;  // 0 where the platform has no virtual-key codes
  std::uint32_t scanCode = 0;
  std::uint32_t flags = 0;
  std::uint32_t time = 0;  // milliseconds, of no meaning beyond ordering
};

class KeyboardSource {
 public:
  virtual ~KeyboardSource() = default;

  // Returns true to consume the keystroke, so that no window of the program sees it.
  using KeyHandler = std::function<bool(const KeyStroke&)>;

  // Starts delivering keystrokes to the handler, and takes the keyboard from the desktop where
  // the platform allows it. False when it cannot be started; nothing is delivered then.
  [[nodiscard]] virtual bool Install(KeyHandler handler) = 0;
  // Stops delivering and gives the keyboard back. Nothing when not installed.
  virtual void Remove() = 0;
  [[nodiscard]] virtual bool Installed() const = 0;

  // Called with true when the program becomes the active application, false when another
  // one does.
  virtual void SetActivationHandler(std::function<void(bool active)> handler) = 0;
};

}  // namespace qv
