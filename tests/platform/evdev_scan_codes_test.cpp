/*
 * Checks the table that maps Linux evdev key codes to scan codes with flags against the key
 * tables. Every row must be unique both ways and name a usage and usually a KeyIndex. In reverse,
 * every KeyIndex must be reachable from some row. Chosen rows must carry the expected scan code,
 * flags and usage, and must convert back.
 */
#include "platform/linux/evdev_scan_codes.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "keys/key_codes.h"
#include "keys/key_identify.h"

namespace qv {
namespace {

// Keys that the key tables know but that can name no KeyIndex: the language keys, and the
// media Stop key (its usage differs from the Stop/Eject function of the button menu).
bool WithoutKeyIndex(KeyUsage usage) {
  return usage == 0x90 || usage == 0x91 || usage == 0x80B7;
}

TEST(EvdevScanCodes, everyRow_isAKeyOfTheKeyTables) {
  std::set<std::uint16_t> evdevCodes;
  std::set<std::pair<int, int>> scanCodes;
  for (const EvdevScanCode& row : EvdevScanCodes()) {
    SCOPED_TRACE("evdev " + std::to_string(row.evdev));
    // No evdev code may appear twice, and no scan code may appear twice with the same flags.
    EXPECT_TRUE(evdevCodes.insert(row.evdev).second) << "evdev code twice";
    EXPECT_TRUE(scanCodes.insert({row.scanCode, row.flags}).second) << "scan code twice";
    // Rows are identified with NoKeyNames, so the name checked next comes from the key tables
    // alone.
    const KeyIdentity key = IdentifyKey(NoKeyNames{}, 0, row.scanCode, row.flags);
    ASSERT_NE(key.usage, kNoUsage);
    EXPECT_FALSE(key.name.empty());
    if (!WithoutKeyIndex(key.usage)) {
      EXPECT_NE(KeyIndexFromUsage(key.usage), kKeyIndexNone);
    }
  }
}

// Index 0 is skipped because the loop starts at 1. Only usages that a real key cannot send are
// skipped in the rest.
TEST(EvdevScanCodes, everyKeyIndexOfAKey_canBeTyped) {
  std::set<KeyIndex> reached;
  for (const EvdevScanCode& row : EvdevScanCodes())
    reached.insert(KeyIndexFromUsage(IdentifyKey(NoKeyNames{}, 0, row.scanCode, row.flags).usage));
  for (int index = 1; index < kKeyIndexCount; ++index) {
    const KeyUsage usage = UsageFromKeyIndex(static_cast<KeyIndex>(index));
    // 0x32 is the ISO key beside Enter, which keyboards report as the backslash key; nothing
    // on a keyboard sends the Stop/Eject function 0x80CC.
    if (usage == kNoUsage || usage == 0x32 || usage == 0x80CC) continue;
    EXPECT_TRUE(reached.count(static_cast<KeyIndex>(index))) << "KeyIndex " << index;
  }
}

TEST(EvdevScanCodes, extendedAndMediaKeys_carryTheirFlags) {
  struct Case {
    std::uint32_t evdev;
    std::uint8_t scan;
    std::uint8_t flags;
    KeyUsage usage;
  };
  // Some scan codes are shared and only the flags tell them apart: 0x48 is KEY_UP when extended
  // and KEY_KP8 without a flag, and 0x45 is KEY_NUMLOCK when extended and KEY_PAUSE without one.
  const Case cases[] = {
      {KEY_A, 0x1E, 0, 0x04},
      {KEY_RIGHTCTRL, 0x1D, kScanFlagExtended, 0xE4},
      {KEY_RIGHTSHIFT, 0x36, kScanFlagExtended, 0xE5},
      {KEY_KPENTER, 0x1C, kScanFlagExtended, 0x58},
      {KEY_UP, 0x48, kScanFlagExtended, 0x52},
      {KEY_KP8, 0x48, 0, 0x60},
      {KEY_NUMLOCK, 0x45, kScanFlagExtended, 0x53},
      {KEY_PAUSE, 0x45, 0, 0x48},
      {KEY_SYSRQ, 0x37, kScanFlagExtended, 0x46},
      {KEY_LEFTMETA, 0x5B, kScanFlagExtended, 0xE3},
      {KEY_MUTE, 0x20, kScanFlagMedia, 0x80E2},
      {KEY_BACK, 0x6A, kScanFlagMedia, 0x8224},
      {KEY_HANJA, 0xF1, kScanFlagExtended, 0x91},
  };
  for (const Case& c : cases) {
    const auto row = ScanCodeFromEvdev(c.evdev);
    ASSERT_TRUE(row) << c.evdev;
    EXPECT_EQ(row->scanCode, c.scan) << c.evdev;
    EXPECT_EQ(row->flags, c.flags) << c.evdev;
    EXPECT_EQ(IdentifyKey(NoKeyNames{}, 0, row->scanCode, row->flags).usage, c.usage) << c.evdev;
    // The reverse lookup takes only an extended bit, so it is checked just for rows that are not
    // media keys.
    if (c.flags != kScanFlagMedia) {
      EXPECT_EQ(EvdevFromScanCode(c.scan, c.flags == kScanFlagExtended), c.evdev);
    }
  }
  // KEY_F13 has no row.
  EXPECT_FALSE(ScanCodeFromEvdev(KEY_F13));
  EXPECT_FALSE(EvdevFromScanCode(0x20, true)) << "media keys have no layout name to ask for";
}

}  // namespace
}  // namespace qv
