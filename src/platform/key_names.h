#pragma once
// What the user's keyboard layout says about a key: its name as printed for that layout, and
// the scan code of a virtual key. Keys are given as PC scan code set 1, with the extended flag
// for keys that arrive with the E0 prefix.

#include <cstdint>
#include <string>

namespace qv {

class KeyNames {
 public:
  virtual ~KeyNames() = default;

  // The layout's name of the key (UTF-8), e.g. "Z" for scan 0x15 on a German layout; empty
  // when the layout has no name for it, so that the caller's own name applies.
  [[nodiscard]] virtual std::string KeyName(std::uint32_t scanCode, bool extended) const = 0;

  // The scan code of a virtual-key code, for the multimedia keys that some software injects
  // without one; 0 when the layout has none. Only the Windows hook delivers virtual-key codes.
  [[nodiscard]] virtual std::uint32_t ScanCodeOfVirtualKey(std::uint32_t /*virtualKey*/) const {
    return 0;
  }

  // Reads the layout again, so that a switch made since shows; nothing where names are fixed.
  virtual void Reload() {}
};

}  // namespace qv
