#pragma once
// Which HID usage a keystroke stands for, and which name to show for a key whose usage is
// known. Both come from one table of PC scan codes (set 1); the names prefer what the keyboard
// layout calls a key (the KeyNames port) and fall back to the table's own English names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "keys/key_codes.h"
#include "platform/key_names.h"

namespace qv {

// Flags of a keystroke, as the Windows low-level keyboard hook reports them. Keys sent with
// the E0 prefix carry the extended flag; multimedia keys arrive extended and injected.
inline constexpr std::uint32_t kKeyFlagExtended = 0x01;
inline constexpr std::uint32_t kKeyFlagInjected = 0x10;
inline constexpr std::uint32_t kKeyFlagUp = 0x80;

// Which column of a scan code's row a keystroke reads: its flags shifted left by 8 bits and
// masked with 0x1100.
enum class KeyVariant : std::uint16_t {
  Plain = 0x0000,       // neither flag
  Extended = 0x0100,    // extended only
  Multimedia = 0x1100,  // extended and injected
  None = 0x1000,        // injected only: no column, so no usage and no name
};

[[nodiscard]] constexpr KeyVariant KeyVariantFromFlags(std::uint32_t flags) {
  return static_cast<KeyVariant>((flags << 8) & 0x1100);
}

struct ScanKeyColumn {
  std::string_view name;  // static English name; empty when the column is empty
  KeyUsage usage = kNoUsage;
};

struct ScanKeyRow {
  ScanKeyColumn plain{};
  ScanKeyColumn extended{};
  ScanKeyColumn multimedia{};
};

// Rows for scan codes 0..118. Scan codes 241 and 242 (the two language keys reported with
// the extended flag) read rows 113 and 114.
inline constexpr std::uint32_t kScanKeyRowCount = 119;
extern const std::array<ScanKeyRow, kScanKeyRowCount> ScanKeyTable;

// Where the ScanKeyTable holds a usage. scanCode 0 marks an empty entry.
struct ScanKeyEntry {
  std::string_view name;
  std::uint32_t scanCode = 0;
  KeyVariant variant = KeyVariant::Plain;
};

// The reverse tables: keyboard usages (below 0x100) and consumer usages (by their low 15
// bits, below 1024). Where a usage occurs twice the later row wins; the non-US number sign
// (0x32) borrows the backslash key, and the language keys 0x90 and 0x91 sit at their
// extended scan codes 242 and 241.
inline constexpr std::size_t kConsumerReverseCount = 1024;
extern const std::array<ScanKeyEntry, 256> KeyboardReverseTable;
extern const std::array<ScanKeyEntry, kConsumerReverseCount> ConsumerReverseTable;

struct KeyIdentity {
  KeyUsage usage = kNoUsage;  // kNoUsage: not a key of the table
  std::string name;
};

// The usage and display name of one keystroke given as the Windows hook reports it. The
// virtual-key code only matters for a multimedia keystroke without a scan code.
[[nodiscard]] KeyIdentity IdentifyKey(const KeyNames& names, std::uint32_t virtualKey,
                                      std::uint32_t scanCode, std::uint32_t flags);

// The display name of the key with this usage; empty when no key of the table has it. Consumer
// functions always have their static name; the layout is asked for keyboard keys only.
[[nodiscard]] std::string KeyNameFromUsage(const KeyNames& names, KeyUsage usage);

// The layout's name of a key, for plain and extended keys with a scan code below 256; empty
// otherwise. A right Shift reported as extended that the layout does not name is asked for
// again without the flag.
[[nodiscard]] std::string SystemKeyName(const KeyNames& names, std::uint32_t scanCode,
                                        KeyVariant variant);

// A layout that names no key and maps no virtual key, so the static names apply: the choice
// where the platform offers no layout names.
class NoKeyNames final : public KeyNames {
 public:
  [[nodiscard]] std::string KeyName(std::uint32_t, bool) const override { return {}; }
};

}  // namespace qv
