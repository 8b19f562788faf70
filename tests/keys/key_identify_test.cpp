/*
 * Tests how a hook keystroke (virtual key, scan code, flags) becomes a KeyIdentity of usage and
 * display name, and how a usage gets its name back. IdentifyKey picks the usage from the scan code
 * and the extended and injected flags alone. It then takes a name from the KeyNames layout,
 * falling back to a static name when the layout gives none. Multimedia keystrokes keep their
 * static name. KeyNameFromUsage goes the other way, through KeyboardReverseTable or
 * ConsumerReverseTable to a scan code and variant. Two test layouts implement KeyNames: one
 * answers from maps and logs each query, the other answers with the queried location.
 */
#include "keys/key_identify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

constexpr std::uint32_t kPlain = 0;
constexpr std::uint32_t kExtended = kKeyFlagExtended;
constexpr std::uint32_t kInjected = kKeyFlagInjected;
// A keystroke counts as multimedia only with both flags. Injected alone gives no key, and extended
// alone at 0x20 gives no key either.
constexpr std::uint32_t kMultimedia = kKeyFlagExtended | kKeyFlagInjected;

// A layout that names the keys given to it and records every question it is asked.
class FakeKeyNames final : public KeyNames {
 public:
  // Keyed by (scan code, extended). A missing key gives an empty name, and the code under test
  // then falls back to its static name.
  std::map<std::pair<std::uint32_t, bool>, std::string> names;
  // Used when a multimedia keystroke arrives with scan code 0. An unmapped virtual key gives 0.
  std::map<std::uint32_t, std::uint32_t> scanOfVirtualKey;
  // Mutable because KeyName is const. Tests clear it and then check it stays empty, which proves
  // the layout was not queried.
  mutable std::vector<std::pair<std::uint32_t, bool>> asked;

  std::string KeyName(std::uint32_t scanCode, bool extended) const override {
    asked.emplace_back(scanCode, extended);
    const auto it = names.find({scanCode, extended});
    return it == names.end() ? std::string() : it->second;
  }
  std::uint32_t ScanCodeOfVirtualKey(std::uint32_t virtualKey) const override {
    const auto it = scanOfVirtualKey.find(virtualKey);
    return it == scanOfVirtualKey.end() ? 0 : it->second;
  }
};

// A layout whose name of every key is where it sits, e.g. "1D/E0": shows which key was asked.
class LocationKeyNames final : public KeyNames {
 public:
  std::string KeyName(std::uint32_t scanCode, bool extended) const override {
    // Sixteen bytes hold two or three hex digits, the /E0 suffix and the terminator. So "1D/E0"
    // fits, and 0x100 would format as "100".
    char text[16];
    std::snprintf(text, sizeof text, "%02X%s", static_cast<unsigned>(scanCode),
                  extended ? "/E0" : "");
    return text;
  }
};

// Puts Z and Y on each other's US keys, names both Ctrl keys, and adds a name at 0x20 extended
// that the tests expect never to come back.
FakeKeyNames GermanLayout() {
  FakeKeyNames layout;
  layout.names[{0x15, false}] = "Z";
  layout.names[{0x2C, false}] = "Y";
  layout.names[{0x1D, false}] = "Strg-Links";
  layout.names[{0x1D, true}] = "Strg-Rechts";
  layout.names[{0x20, true}] = "Stumm";  // must never be used: multimedia keys keep their name
  return layout;
}

TEST(IdentifyKey, usage_and_static_name_of_hook_keystrokes) {
  struct Case {
    std::uint32_t scan;
    std::uint32_t flags;
    KeyUsage usage;
    std::string_view name;
  };
  // Flags decide between keys that share a scan code. 0x45 is Pause plain and NumLock extended,
  // 0x1C is Enter plain and NPAD Enter extended, and 0x37 is NPAD * plain and PrintScreen
  // extended. With no layout, each name is the static one, and usage 0 always comes with an empty
  // name.
  const Case cases[] = {
      {0x1D, kPlain, 0xE0, "L-CTRL"},
      {0x1D, kExtended, 0xE4, "R-CTRL"},
      {0x1D, kExtended | kKeyFlagUp, 0xE4, "R-CTRL"},  // a release reads the same column
      {0x45, kExtended, 0x53, "NumLock"},
      {0x45, kPlain, 0x48, "Pause"},
      {0x1C, kPlain, 0x28, "Enter"},
      {0x1C, kExtended, 0x58, "NPAD Enter"},
      {0x36, kExtended, 0xE5, "R-SHIFT"},
      {0x36, kPlain, 0, ""},
      {0x37, kPlain, 0x55, "NPAD *"},
      {0x37, kExtended, 0x46, "PrintScreen"},
      {0x5B, kExtended, 0xE3, "L-WIN"},
      {0x01, kPlain, 0x29, "Esc"},
      {0x76, kPlain, 0x73, "F24"},
      {0x1E, kInjected, 0, ""},  // injected without the extended flag: never a key
      {0x1D, kInjected, 0, ""},
      {0x20, kMultimedia, 0x80E2, "Mute"},
      {0x20, kExtended, 0, ""},
      {0x6A, kMultimedia, 0x8224, "WWW Back"},
      {0x10, kMultimedia, 0x80B6, "Prev Track"},
      {0x24, kMultimedia, 0x80B7, "Stop"},
      {0xF1, kExtended, 0x91, "HANJA/KANJI"},
      {0xF2, kExtended, 0x90, "KANA/HANGUL"},
      {0xF1, kPlain, 0, ""},
      {0xF1, kMultimedia, 0, ""},
      {0x71, kPlain, 0x91, "HANJA/KANJI"},
      {0x00, kPlain, 0, ""},
      {0x54, kPlain, 0, ""},
      {0x77, kPlain, 0, ""},
      {0xFF, kExtended, 0, ""},
      {0x10000, kPlain, 0, ""},
  };
  // This layout gives no names, so every name here is static. Virtual key 0 leaves the scan code
  // and flags to decide.
  const NoKeyNames noLayout;
  for (const Case& c : cases) {
    const KeyIdentity key = IdentifyKey(noLayout, 0, c.scan, c.flags);
    EXPECT_EQ(key.usage, c.usage) << std::hex << "scan 0x" << c.scan << " flags 0x" << c.flags;
    EXPECT_EQ(key.name, c.name) << std::hex << "scan 0x" << c.scan << " flags 0x" << c.flags;
  }
}

TEST(IdentifyKey, layout_name_wins_except_for_multimedia_keys) {
  const FakeKeyNames german = GermanLayout();
  // Scan code 0x15 gives usage 0x1C whatever the layout calls the key. A stored usage therefore
  // stays with the physical key, and only the shown name follows the layout.
  const KeyIdentity y = IdentifyKey(german, 0, 0x15, kPlain);
  EXPECT_EQ(y.usage, 0x1C);  // the key is where US "Y" sits, whatever the layout calls it
  EXPECT_EQ(y.name, "Z");
  EXPECT_EQ(IdentifyKey(german, 0, 0x1D, kExtended).name, "Strg-Rechts");
  EXPECT_EQ(IdentifyKey(german, 0, 0x1E, kPlain).name, "A");  // layout silent: static name

  // Clearing the log lets the check below show that neither keystroke queries the layout, even
  // though the layout has a name at 0x20 extended.
  german.asked.clear();
  EXPECT_EQ(IdentifyKey(german, 0, 0x20, kMultimedia).name, "Mute");
  EXPECT_EQ(IdentifyKey(german, 0, 0x1E, kInjected).name, "");
  EXPECT_TRUE(german.asked.empty());
}

TEST(IdentifyKey, multimedia_key_without_scan_code_is_found_by_virtual_key) {
  constexpr std::uint32_t kVkVolumeMute = 0xAD;
  FakeKeyNames layout;
  layout.scanOfVirtualKey[kVkVolumeMute] = 0x20;

  // With scan code 0 and the multimedia flags, the virtual key is turned into scan 0x20 by
  // ScanCodeOfVirtualKey. 0x20 then identifies as 0x80E2, Mute.
  const KeyIdentity mute = IdentifyKey(layout, kVkVolumeMute, 0, kMultimedia);
  EXPECT_EQ(mute.usage, 0x80E2);
  EXPECT_EQ(mute.name, "Mute");
  // Only multimedia keystrokes are looked up; and a layout without the mapping finds nothing.
  EXPECT_EQ(IdentifyKey(layout, kVkVolumeMute, 0, kExtended).usage, kNoUsage);
  EXPECT_EQ(IdentifyKey(NoKeyNames{}, kVkVolumeMute, 0, kMultimedia).usage, kNoUsage);
}

TEST(SystemKeyName, right_shift_is_asked_again_without_extended_flag) {
  FakeKeyNames layout;
  layout.names[{0x36, false}] = "Umschalt rechts";
  layout.names[{0x1D, false}] = "Strg-Links";

  // The layout has no name at 0x36 extended, so the plain 0x36 name is returned. IdentifyKey gives
  // that same name with usage 0xE5.
  EXPECT_EQ(SystemKeyName(layout, 0x36, KeyVariant::Extended), "Umschalt rechts");
  const KeyIdentity shift = IdentifyKey(layout, 0, 0x36, kExtended);
  EXPECT_EQ(shift.usage, 0xE5);
  EXPECT_EQ(shift.name, "Umschalt rechts");
  // No other extended key falls back to its plain twin.
  EXPECT_EQ(SystemKeyName(layout, 0x1D, KeyVariant::Extended), "");
  // The layout is silent for 0x1D extended, and the plain 0x1D name is not borrowed, so the static
  // name R-CTRL is used.
  EXPECT_EQ(IdentifyKey(layout, 0, 0x1D, kExtended).name, "R-CTRL");
}

TEST(SystemKeyName, layout_is_asked_only_for_plain_and_extended_keys_below_256) {
  const LocationKeyNames layout;
  // The location text shows exactly which scan code and variant reach the layout. Codes from 0x100
  // up and the Multimedia and None variants come back empty, although this layout would name any
  // location.
  EXPECT_EQ(SystemKeyName(layout, 0x1E, KeyVariant::Plain), "1E");
  EXPECT_EQ(SystemKeyName(layout, 0x1D, KeyVariant::Extended), "1D/E0");
  EXPECT_EQ(SystemKeyName(layout, 0xFF, KeyVariant::Plain), "FF");
  EXPECT_EQ(SystemKeyName(layout, 0x100, KeyVariant::Plain), "");
  EXPECT_EQ(SystemKeyName(layout, 0x20, KeyVariant::Multimedia), "");
  EXPECT_EQ(SystemKeyName(layout, 0x1E, KeyVariant::None), "");
}

TEST(KeyNameFromUsage, static_names_without_layout) {
  struct Case {
    KeyUsage usage;
    std::string_view name;
  };
  // Without a layout, each usage gets its US name. 0x31, 0x32 and 0x64 all share the backslash
  // name. 0x80CC and the usages outside the tables are empty.
  const Case cases[] = {
      {0x04, "A"},
      {0x1C, "Y"},
      {0x1D, "Z"},
      {0xE0, "L-CTRL"},
      {0xE4, "R-CTRL"},
      {0xE5, "R-SHIFT"},
      {0x53, "NumLock"},
      {0x48, "Pause"},
      {0x58, "NPAD Enter"},
      {0x31, "\\|"},
      {0x32, "\\|"},
      {0x64, "\\|"},
      {0x34, "'\""},
      {0x91, "HANJA/KANJI"},
      {0x8224, "WWW Back"},
      {0x80E2, "Mute"},
      {0x8192, "Calculator"},
      {0x80CC, ""},
      {0x0000, ""},
      {0x0080, ""},
      {0x00FF, ""},
      {0x0100, ""},
      {0x8000, ""},
      {0x8400, ""},
      {0xFFFF, ""},
  };
  const NoKeyNames noLayout;
  for (const Case& c : cases) {
    EXPECT_EQ(KeyNameFromUsage(noLayout, c.usage), c.name) << std::hex << "usage 0x" << c.usage;
  }
}

TEST(KeyNameFromUsage, layout_is_asked_at_the_key_of_the_usage) {
  struct Case {
    KeyUsage usage;
    std::string_view name;
  };
  // Location answers reveal the key each usage is sent to: 0xE4 goes to 0x1D extended, 0x53 to
  // 0x45 extended, 0x64 to 0x56, and 0x91 to 0xF1 extended. The consumer usages return their
  // static names rather than a location.
  const Case cases[] = {
      {0x1C, "15"},    {0xE0, "1D"},         {0xE4, "1D/E0"},  {0x53, "45/E0"},
      {0x48, "45"},    {0x32, "2B"},         {0x64, "56"},     {0x91, "F1/E0"},
      {0x90, "F2/E0"}, {0x8224, "WWW Back"}, {0x80E2, "Mute"}, {0x0080, ""},
  };
  const LocationKeyNames layout;
  for (const Case& c : cases) {
    EXPECT_EQ(KeyNameFromUsage(layout, c.usage), c.name) << std::hex << "usage 0x" << c.usage;
  }
}

TEST(KeyNameFromUsage, german_layout_names_keys_by_their_caps) {
  const FakeKeyNames german = GermanLayout();
  // Index 25 has usage 0x1C, which sits at scan code 0x15, where this layout says Z.
  EXPECT_EQ(KeyNameFromUsage(german, UsageFromKeyIndex(25)), "Z");  // KeyIndex 25 is US "Y"
  EXPECT_EQ(KeyNameFromUsage(german, UsageFromKeyIndex(26)), "Y");
  EXPECT_EQ(KeyNameFromUsage(german, UsageFromKeyIndex(kKeyIndexLeftCtrl)), "Strg-Links");
  EXPECT_EQ(KeyNameFromUsage(german, UsageFromKeyIndex(kKeyIndexRightCtrl)), "Strg-Rechts");
  // Index 117 has the consumer usage 0x80E2, so the layout's name at 0x20 extended is ignored and
  // Mute comes back.
  EXPECT_EQ(KeyNameFromUsage(german, UsageFromKeyIndex(117)), "Mute");
}

// The key codes and the scan table are separate tables of the same keys: a typo in either
// shows as a key that cannot be named or does not identify back to its own index.
TEST(KeyTables, every_index_with_a_usage_is_named_and_identifies_back) {
  constexpr KeyIndex kStopEject = 121;  // its usage 0x80CC is in no row of the scan table
  const NoKeyNames noLayout;
  for (int i = 0; i < kKeyIndexCount; ++i) {
    const auto index = static_cast<KeyIndex>(i);
    const KeyUsage usage = UsageFromKeyIndex(index);
    if (usage == kNoUsage || index == kStopEject) continue;
    EXPECT_NE(KeyNameFromUsage(noLayout, usage), "") << "index " << i;

    const bool consumer = (usage & kConsumerUsageBit) != 0;
    // A consumer usage indexes ConsumerReverseTable by its low ten bits, so 0x8224 reads row
    // 0x224. A keyboard usage indexes KeyboardReverseTable directly.
    const ScanKeyEntry& key =
        consumer ? ConsumerReverseTable[usage & 0x3FF] : KeyboardReverseTable[usage];
    if (usage == 0x32) continue;  // borrows the backslash key, which identifies as 0x31
    // The variant's value shifted right by eight is taken as the hook flags. Sending the row's
    // scan code back through IdentifyKey must then give the same usage, and so the same index.
    const std::uint32_t flags = static_cast<std::uint32_t>(key.variant) >> 8;
    const KeyIdentity identity = IdentifyKey(noLayout, 0, key.scanCode, flags);
    EXPECT_EQ(KeyIndexFromUsage(identity.usage), index) << "index " << i;
  }
}

}  // namespace
}  // namespace qv
