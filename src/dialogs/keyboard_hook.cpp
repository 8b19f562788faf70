/*
 * Turns keystrokes from a KeyboardSource into captured keys for the dialog's key field, and
 * decides which keystrokes are swallowed. The source is installed only while capture is wanted and
 * the application is active. Deactivation removes it, and activation reinstalls it when
 * hookWanted_ says so. Each keystroke is identified as a usage and name, compared with the last
 * one to drop auto-repeats, and shown to the target on a fresh press while its key field has
 * focus.
 */
#include "dialogs/keyboard_hook.h"

#include "keys/key_identify.h"

namespace qv {
namespace {

// The extended, injected and key-up bits: a keystroke that repeats all of them and its usage
// is the auto-repeat of a held key.
constexpr std::uint32_t kRepeatFlagsMask = 0x91;
// Strokes with a higher scan code are passed on untouched, because HookProcedure returns false for
// them.
constexpr std::uint32_t kHighestScanCode = 255;
// The two language keys of Korean keyboards send no release, so each press counts anew.
constexpr KeyUsage kUsageLang1 = 0x90;
constexpr KeyUsage kUsageLang2 = 0x91;

}  // namespace

KeyboardHook::KeyboardHook(KeyboardSource& source, const KeyNames& names, KeyCaptureTarget& target)
    : source_(source), names_(names), target_(target) {
  // The handler captures this pointer, which is why the destructor clears it.
  source_.SetActivationHandler([this](bool active) {
    if (active) {
      ApplicationActivate();
    } else {
      ApplicationDeactivate();
    }
  });
}

KeyboardHook::~KeyboardHook() {
  // Cleared before removing the hook, so no activation callback can reach a destroyed object.
  source_.SetActivationHandler({});
  InstallKeyboardHook(false);
}

void KeyboardHook::InstallKeyboardHook(bool on) {
  if (on && !source_.Installed()) {
    (void)source_.Install([this](const KeyStroke& stroke) { return HookProcedure(stroke); });
  } else if (!on && source_.Installed()) {
    source_.Remove();
  }
}

void KeyboardHook::SetKeyboardHook(bool on, bool remember) {
  // Resetting the filter makes the first keystroke after a change count as new, even when it
  // matches the last one.
  lastUsage_ = kNoUsage;
  lastFlags_ = 0;
  if (remember) hookWanted_ = on;
  InstallKeyboardHook(on);
}

bool KeyboardHook::HookProcedure(const KeyStroke& stroke) {
  if (stroke.scanCode > kHighestScanCode) return false;
  return HandleKeyEvent(stroke.virtualKey, stroke.scanCode, stroke.flags, stroke.time);
}

bool KeyboardHook::HandleKeyEvent(std::uint32_t virtualKey, std::uint32_t scanCode,
                                  std::uint32_t flags, std::uint32_t /*time*/) {
  const bool active = target_.CaptureWindowActive();
  const bool capturing = target_.CaptureFieldFocused();
  const KeyIdentity identity = IdentifyKey(names_, virtualKey, scanCode, flags);
  bool press = (flags & kKeyFlagUp) == 0;
  // Resetting lastUsage_ makes the repeat test below fail, so every press or release of these keys
  // counts as a fresh press.
  if (identity.usage == kUsageLang1 || identity.usage == kUsageLang2) {
    lastUsage_ = kNoUsage;
    press = true;
  }
  const std::uint32_t masked = flags & kRepeatFlagsMask;
  // Example: a held key sends presses with identical flags, and all after the first are dropped.
  // Its release differs in the key-up bit, so it is not a repeat and the next press shows again.
  const bool repeat = identity.usage == lastUsage_ && masked == lastFlags_;
  if (identity.usage != kNoUsage && !repeat) {
    lastUsage_ = identity.usage;
    lastFlags_ = masked;
    const KeyIndex key = KeyIndexFromUsage(identity.usage);
    if (key != kKeyIndexNone && capturing && press) target_.ShowCapturedKey(identity.name, key);
  }
  // The keystroke is consumed whenever the window is active and the field is focused, whether or
  // not a key was recognised.
  return active && capturing;
}

void KeyboardHook::ApplicationActivate() {
  SetKeyboardHook(hookWanted_, false);
}

void KeyboardHook::ApplicationDeactivate() {
  SetKeyboardHook(false, false);
}

}  // namespace qv
