/*
 * Maps keyboard input to HID usages and key names, and maps usages back to names. IdentifyKey
 * picks a ScanKeyTable row by scan code and a column by the variant taken from the flags.
 * Identified then names the key, preferring the layout name from KeyNames and falling back to the
 * table's own name. KeyNameFromUsage goes the other way through reverse tables that are built at
 * compile time from ScanKeyTable. It then uses the same layout-first naming through SystemKeyName.
 * Every table is constexpr, so the KeyNames object passed in is the only thing the functions
 * consult at run time.
 */
#include "keys/key_identify.h"

#include <cstddef>
#include <utility>

namespace qv {

// clang-format off
constexpr std::array<ScanKeyRow, kScanKeyRowCount> ScanKeyTable = {{
    /* 0x00 */ {},
    /* 0x01 */ {.plain = {"Esc", 0x29}},
    /* 0x02 */ {.plain = {"1", 0x1E}},
    /* 0x03 */ {.plain = {"2", 0x1F}},
    /* 0x04 */ {.plain = {"3", 0x20}},
    /* 0x05 */ {.plain = {"4", 0x21}},
    /* 0x06 */ {.plain = {"5", 0x22}},
    /* 0x07 */ {.plain = {"6", 0x23}},
    /* 0x08 */ {.plain = {"7", 0x24}},
    /* 0x09 */ {.plain = {"8", 0x25}},
    /* 0x0A */ {.plain = {"9", 0x26}},
    /* 0x0B */ {.plain = {"0", 0x27}},
    /* 0x0C */ {.plain = {"-_", 0x2D}},
    /* 0x0D */ {.plain = {"=+", 0x2E}},
    /* 0x0E */ {.plain = {"Backspace", 0x2A}},
    /* 0x0F */ {.plain = {"TAB", 0x2B}},
    /* 0x10 */ {.plain = {"Q", 0x14},           .multimedia = {"Prev Track", 0x80B6}},
    /* 0x11 */ {.plain = {"W", 0x1A}},
    /* 0x12 */ {.plain = {"E", 0x08}},
    /* 0x13 */ {.plain = {"R", 0x15}},
    /* 0x14 */ {.plain = {"T", 0x17}},
    /* 0x15 */ {.plain = {"Y", 0x1C}},
    /* 0x16 */ {.plain = {"U", 0x18}},
    /* 0x17 */ {.plain = {"I", 0x0C}},
    /* 0x18 */ {.plain = {"O", 0x12}},
    /* 0x19 */ {.plain = {"P", 0x13},           .multimedia = {"Next Track", 0x80B5}},
    /* 0x1A */ {.plain = {"[{", 0x2F}},
    /* 0x1B */ {.plain = {"]}", 0x30}},
    /* 0x1C */ {.plain = {"Enter", 0x28},       .extended = {"NPAD Enter", 0x58}},
    /* 0x1D */ {.plain = {"L-CTRL", 0xE0},      .extended = {"R-CTRL", 0xE4}},
    /* 0x1E */ {.plain = {"A", 0x04}},
    /* 0x1F */ {.plain = {"S", 0x16}},
    /* 0x20 */ {.plain = {"D", 0x07},           .multimedia = {"Mute", 0x80E2}},
    /* 0x21 */ {.plain = {"F", 0x09},           .multimedia = {"Calculator", 0x8192}},
    /* 0x22 */ {.plain = {"G", 0x0A},           .multimedia = {"Play/Pause", 0x80CD}},
    /* 0x23 */ {.plain = {"H", 0x0B}},
    /* 0x24 */ {.plain = {"J", 0x0D},           .multimedia = {"Stop", 0x80B7}},
    /* 0x25 */ {.plain = {"K", 0x0E}},
    /* 0x26 */ {.plain = {"L", 0x0F}},
    /* 0x27 */ {.plain = {";:", 0x33}},
    /* 0x28 */ {.plain = {"'\"", 0x34}},
    /* 0x29 */ {.plain = {"`~", 0x35}},
    /* 0x2A */ {.plain = {"L-SHIFT", 0xE1}},
    /* 0x2B */ {.plain = {"\\|", 0x31}},
    /* 0x2C */ {.plain = {"Z", 0x1D}},
    /* 0x2D */ {.plain = {"X", 0x1B}},
    /* 0x2E */ {.plain = {"C", 0x06},           .multimedia = {"Volume-", 0x80EA}},
    /* 0x2F */ {.plain = {"V", 0x19}},
    /* 0x30 */ {.plain = {"B", 0x05},           .multimedia = {"Volume+", 0x80E9}},
    /* 0x31 */ {.plain = {"N", 0x11}},
    /* 0x32 */ {.plain = {"M", 0x10},           .multimedia = {"WWW Home", 0x8223}},
    /* 0x33 */ {.plain = {",<", 0x36}},
    /* 0x34 */ {.plain = {".>", 0x37}},
    /* 0x35 */ {.plain = {"/?", 0x38},          .extended = {"NPAD /", 0x54}},
    /* 0x36 */ {                                .extended = {"R-SHIFT", 0xE5}},
    /* 0x37 */ {.plain = {"NPAD *", 0x55},      .extended = {"PrintScreen", 0x46}},
    /* 0x38 */ {.plain = {"L-ALT", 0xE2},       .extended = {"R-ALT", 0xE6}},
    /* 0x39 */ {.plain = {"Spacebar", 0x2C}},
    /* 0x3A */ {.plain = {"CapsLock", 0x39}},
    /* 0x3B */ {.plain = {"F1", 0x3A}},
    /* 0x3C */ {.plain = {"F2", 0x3B}},
    /* 0x3D */ {.plain = {"F3", 0x3C}},
    /* 0x3E */ {.plain = {"F4", 0x3D}},
    /* 0x3F */ {.plain = {"F5", 0x3E}},
    /* 0x40 */ {.plain = {"F6", 0x3F}},
    /* 0x41 */ {.plain = {"F7", 0x40}},
    /* 0x42 */ {.plain = {"F8", 0x41}},
    /* 0x43 */ {.plain = {"F9", 0x42}},
    /* 0x44 */ {.plain = {"F10", 0x43}},
    /* 0x45 */ {.plain = {"Pause", 0x48},       .extended = {"NumLock", 0x53}},
    /* 0x46 */ {.plain = {"ScrollLock", 0x47}},
    /* 0x47 */ {.plain = {"NPAD 7", 0x5F},      .extended = {"Home", 0x4A}},
    /* 0x48 */ {.plain = {"NPAD 8", 0x60},      .extended = {"Up", 0x52}},
    /* 0x49 */ {.plain = {"NPAD 9", 0x61},      .extended = {"PageUp", 0x4B}},
    /* 0x4A */ {.plain = {"NPAD -", 0x56}},
    /* 0x4B */ {.plain = {"NPAD 4", 0x5C},      .extended = {"Left", 0x50}},
    /* 0x4C */ {.plain = {"NPAD 5", 0x5D}},
    /* 0x4D */ {.plain = {"NPAD 6", 0x5E},      .extended = {"Right", 0x4F}},
    /* 0x4E */ {.plain = {"NPAD +", 0x57}},
    /* 0x4F */ {.plain = {"NPAD 1", 0x59},      .extended = {"End", 0x4D}},
    /* 0x50 */ {.plain = {"NPAD 2", 0x5A},      .extended = {"Down", 0x51}},
    /* 0x51 */ {.plain = {"NPAD 3", 0x5B},      .extended = {"PageDown", 0x4E}},
    /* 0x52 */ {.plain = {"NPAD 0", 0x62},      .extended = {"Insert", 0x49}},
    /* 0x53 */ {.plain = {"NPAD .", 0x63},      .extended = {"Delete", 0x4C}},
    /* 0x54 */ {},
    /* 0x55 */ {},
    /* 0x56 */ {.plain = {"\\|", 0x64}},
    /* 0x57 */ {.plain = {"F11", 0x44}},
    /* 0x58 */ {.plain = {"F12", 0x45}},
    /* 0x59 */ {},
    /* 0x5A */ {},
    /* 0x5B */ {                                .extended = {"L-WIN", 0xE3}},
    /* 0x5C */ {                                .extended = {"R-WIN", 0xE7}},
    /* 0x5D */ {                                .extended = {"Menu", 0x65}},
    /* 0x5E */ {},
    /* 0x5F */ {},
    /* 0x60 */ {},
    /* 0x61 */ {},
    /* 0x62 */ {},
    /* 0x63 */ {},
    /* 0x64 */ {.plain = {"F13", 0x68}},
    /* 0x65 */ {.plain = {"F14", 0x69},         .multimedia = {"WWW Search", 0x8221}},
    /* 0x66 */ {.plain = {"F15", 0x6A},         .multimedia = {"WWW Favorites", 0x822A}},
    /* 0x67 */ {.plain = {"F16", 0x6B},         .multimedia = {"WWW Refresh", 0x8227}},
    /* 0x68 */ {.plain = {"F17", 0x6C},         .multimedia = {"WWW Stop", 0x8226}},
    /* 0x69 */ {.plain = {"F18", 0x6D},         .multimedia = {"WWW Forward", 0x8225}},
    /* 0x6A */ {.plain = {"F19", 0x6E},         .multimedia = {"WWW Back", 0x8224}},
    /* 0x6B */ {.plain = {"F20", 0x6F},         .multimedia = {"MyComputer", 0x8194}},
    /* 0x6C */ {.plain = {"F21", 0x70},         .multimedia = {"E-Mail", 0x818A}},
    /* 0x6D */ {.plain = {"F22", 0x71},         .multimedia = {"MediaSelect", 0x8183}},
    /* 0x6E */ {.plain = {"F23", 0x72}},
    /* 0x6F */ {},
    /* 0x70 */ {},
    /* 0x71 */ {.plain = {"HANJA/KANJI", 0x91}},
    /* 0x72 */ {.plain = {"KANA/HANGUL", 0x90}},
    /* 0x73 */ {},
    /* 0x74 */ {},
    /* 0x75 */ {},
    /* 0x76 */ {.plain = {"F24", 0x73}},
}};
// clang-format on

namespace {

// These two usages drive the fallback in BuildReverseTables that lends the backslash key's entry
// to the non-US number sign.
constexpr KeyUsage kUsageBackslash = 0x31;
constexpr KeyUsage kUsageNonUsNumberSign = 0x32;
constexpr KeyUsage kUsageHangul = 0x90;
constexpr KeyUsage kUsageHanja = 0x91;
// These are the ScanKeyTable rows 0x71 and 0x72, whose plain columns carry the usages 0x91 and
// 0x90.
constexpr std::uint32_t kScanHanjaRow = 113;
constexpr std::uint32_t kScanHangulRow = 114;
// The language keys arrive as these scan codes with the extended flag; their rows lie 128
// below.
constexpr std::uint32_t kScanHanjaExtended = 241;
constexpr std::uint32_t kScanHangulExtended = 242;
// Subtracting this offset maps 241 to row 113 and 242 to row 114.
constexpr std::uint32_t kLanguageKeyRowOffset = 128;
// Row 0x36 has only an extended column, R-SHIFT.
constexpr std::uint32_t kScanRightShift = 0x36;
// SystemKeyName asks the layout only about scan codes below this limit.
constexpr std::uint32_t kSystemNameScanLimit = 256;
// Removing kConsumerUsageBit leaves the Consumer page usage; for example, Mute 0x80E2 indexes
// consumer slot 0xE2.
constexpr KeyUsage kConsumerLowBits = 0x7FFF;
// WithoutExtended clears this bit from a KeyVariant's value.
constexpr std::uint16_t kExtendedVariantBit = 0x0100;

// The keyboard table is indexed by a usage below 256, and the consumer table by a usage's low 15
// bits. A slot that no column fills keeps scanCode 0, which KeyNameFromUsage and
// BuildReverseTables read as "no key".
struct ReverseTables {
  std::array<ScanKeyEntry, 256> keyboard{};
  std::array<ScanKeyEntry, kConsumerReverseCount> consumer{};
};

// A column with kNoUsage adds nothing, and a usage beyond its table is dropped. A later call for
// the same usage overwrites the earlier entry, so the last column in build order wins.
constexpr void AddToReverse(ReverseTables& tables, const ScanKeyColumn& column,
                            std::uint32_t scanCode, KeyVariant variant) {
  const KeyUsage usage = column.usage;
  if (usage == kNoUsage) return;
  const ScanKeyEntry entry{.name = column.name, .scanCode = scanCode, .variant = variant};
  if ((usage & kConsumerUsageBit) != 0) {
    const std::size_t low = usage & kConsumerLowBits;
    if (low < kConsumerReverseCount) tables.consumer[low] = entry;
  } else if (usage < tables.keyboard.size()) {
    tables.keyboard[usage] = entry;
  }
}

// The build visits rows in ascending scan-code order and, within each row, the plain, extended and
// multimedia columns in that order. It then applies fixups that depend on the finished tables.
constexpr ReverseTables BuildReverseTables() {
  ReverseTables tables;
  for (std::uint32_t scan = 0; scan < kScanKeyRowCount; ++scan) {
    const ScanKeyRow& row = ScanKeyTable[scan];
    AddToReverse(tables, row.plain, scan, KeyVariant::Plain);
    AddToReverse(tables, row.extended, scan, KeyVariant::Extended);
    AddToReverse(tables, row.multimedia, scan, KeyVariant::Multimedia);
  }
  // Keyboards without a key of their own for the non-US number sign have it on the backslash
  // key.
  if (tables.keyboard[kUsageNonUsNumberSign].scanCode == 0) {
    tables.keyboard[kUsageNonUsNumberSign] = tables.keyboard[kUsageBackslash];
  }
  // The language keys are reported at their extended scan codes, so they are named there.
  ScanKeyEntry& hanja = tables.keyboard[kUsageHanja];
  // The scan-code check applies the move only while the usage still comes from its row at 113 or
  // 114. After the move, SystemKeyName asks the layout about 241 or 242 with the extended flag.
  if (hanja.scanCode == kScanHanjaRow) {
    hanja.scanCode = kScanHanjaExtended;
    hanja.variant = KeyVariant::Extended;
  }
  ScanKeyEntry& hangul = tables.keyboard[kUsageHangul];
  if (hangul.scanCode == kScanHangulRow) {
    hangul.scanCode = kScanHangulExtended;
    hangul.variant = KeyVariant::Extended;
  }
  return tables;
}

// Because this is constexpr, the whole build, including the fixups, runs at compile time.
constexpr ReverseTables kReverseTables = BuildReverseTables();

// KeyVariant::None, and any value outside the listed cases, yields an empty column.
constexpr ScanKeyColumn ColumnOf(const ScanKeyRow& row, KeyVariant variant) {
  switch (variant) {
    case KeyVariant::Plain:
      return row.plain;
    case KeyVariant::Extended:
      return row.extended;
    case KeyVariant::Multimedia:
      return row.multimedia;
    case KeyVariant::None:
      break;
  }
  return {};
}

// For the language-key rows, only the plain column is filled, so a usage is found only when
// clearing the bit leaves Plain.
constexpr KeyVariant WithoutExtended(KeyVariant variant) {
  return static_cast<KeyVariant>(static_cast<std::uint16_t>(variant) & ~kExtendedVariantBit);
}

// The usage always comes from the column, even when that column is empty. In that case the key can
// still carry a layout name with kNoUsage.
KeyIdentity Identified(const KeyNames& names, std::uint32_t scanCode, KeyVariant variant,
                       const ScanKeyColumn& column) {
  std::string name = SystemKeyName(names, scanCode, variant);
  if (name.empty()) name = column.name;
  return {.usage = column.usage, .name = std::move(name)};
}

}  // namespace

constexpr std::array<ScanKeyEntry, 256> KeyboardReverseTable = kReverseTables.keyboard;
constexpr std::array<ScanKeyEntry, kConsumerReverseCount> ConsumerReverseTable =
    kReverseTables.consumer;

// Only the plain and extended variants are asked of the layout. Multimedia and None return an
// empty string, which makes callers fall back to the table name.
std::string SystemKeyName(const KeyNames& names, std::uint32_t scanCode, KeyVariant variant) {
  if (variant != KeyVariant::Plain && variant != KeyVariant::Extended) return {};
  if (scanCode >= kSystemNameScanLimit) return {};
  const bool extended = variant == KeyVariant::Extended;
  std::string name = names.KeyName(scanCode, extended);
  // Some layouts name right Shift only without the extended flag.
  if (name.empty() && extended && scanCode == kScanRightShift) {
    name = names.KeyName(scanCode, false);
  }
  return name;
}

// The order matters: the scan code is first recovered for multimedia input, then checked against
// the table rows, then checked against the two extended language-key codes. Anything else gives a
// default KeyIdentity.
KeyIdentity IdentifyKey(const KeyNames& names, std::uint32_t virtualKey, std::uint32_t scanCode,
                        std::uint32_t flags) {
  const KeyVariant variant = KeyVariantFromFlags(flags);
  // Software that injects multimedia keys may leave the scan code out.
  if (scanCode == 0 && variant == KeyVariant::Multimedia) {
    scanCode = names.ScanCodeOfVirtualKey(virtualKey);
  }
  // Row 0 is empty, so scan code 0 is left out. Codes at or beyond kScanKeyRowCount skip the table
  // and go on to the language-key check.
  if (scanCode >= 1 && scanCode < kScanKeyRowCount) {
    return Identified(names, scanCode, variant, ColumnOf(ScanKeyTable[scanCode], variant));
  }
  const bool languageKey = scanCode == kScanHanjaExtended || scanCode == kScanHangulExtended;
  // The flag is tested on the raw flags, not on the variant. The layout is still asked about 241
  // or 242 rather than about the row number.
  if (languageKey && (flags & kKeyFlagExtended) != 0) {
    // Here scan 241 reads row 113 (HANJA/KANJI, 0x91) and scan 242 reads row 114 (KANA/HANGUL,
    // 0x90).
    const ScanKeyRow& row = ScanKeyTable[scanCode - kLanguageKeyRowOffset];
    return Identified(names, scanCode, variant, ColumnOf(row, WithoutExtended(variant)));
  }
  return {};
}

// A Consumer usage is named from the table alone; SystemKeyName would return nothing for its
// multimedia variant anyway. Keyboard usages are named through the layout when possible.
std::string KeyNameFromUsage(const KeyNames& names, KeyUsage usage) {
  if ((usage & kConsumerUsageBit) != 0) {
    const std::size_t low = usage & kConsumerLowBits;
    // Low bits of 0 would name no key. For example, 0x80E2 reads consumer slot 0xE2, whose entry
    // is "Mute".
    if (low == 0 || low >= kConsumerReverseCount) return {};
    return std::string(ConsumerReverseTable[low].name);
  }
  if (usage == kNoUsage || usage >= KeyboardReverseTable.size()) return {};
  const ScanKeyEntry& entry = KeyboardReverseTable[usage];
  // No key of the table has this usage: nothing to ask the layout about.
  if (entry.scanCode == 0) return {};
  // For example, usage 0x2C resolves to scan 0x39, plain, so the result is the layout's name for
  // that key or else "Spacebar". Usage 0x91 resolves to scan 241, extended, because of the fixup
  // in BuildReverseTables.
  std::string name = SystemKeyName(names, entry.scanCode, entry.variant);
  if (name.empty()) name = entry.name;
  return name;
}

}  // namespace qv
