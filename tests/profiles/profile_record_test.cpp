/*
 * Checks the fixed byte layout of a profile record: the defaults of each slot, field by field and
 * at their byte offsets, how a level's colour is chosen, what the checksum covers and how it
 * wraps, the bounded name and path fields, the range checks of the accessors, and the packing of
 * action events. A second group checks the action template table, looked up by exact name, for the
 * fields of sample entries and for consistency across all of its entries.
 */
#include "profiles/profile_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "profiles/action_templates.h"

namespace qv {
namespace {

// One row per button: the action block's kind, text id and single code expected in every default
// slot; the last two rows have kind 8 and no code.
struct ExpectedButton {
  std::uint8_t kind;
  std::uint8_t textId;
  std::uint8_t code;
};

TEST(ProfileRecord, defaults_matchDocumentedProfile) {
  constexpr ExpectedButton kButtons[kButtonCount] = {
      {0, 13, 0x87}, {0, 14, 0x88}, {0, 15, 0x89}, {0, 20, 0x8A},
      {0, 21, 0x8B}, {8, 32, 0},    {8, 30, 0},
  };
  for (int slot = 0; slot < kProfileCount; ++slot) {
    SCOPED_TRACE(slot);
    const ProfileRecord r = DefaultProfile(slot);
    // Slot numbers show from 1, so slot 2 is named "Default3".
    EXPECT_EQ(r.Name(), u"Default" + std::u16string(1, static_cast<char16_t>(u'1' + slot)));
    EXPECT_TRUE(r.GamePath().empty());
    for (int j = 0; j < kButtonCount; ++j) {
      const ButtonAction b = r.Button(j);
      const ActionBlock a = b.Action();
      EXPECT_EQ(a.Kind(), kButtons[j].kind) << j;
      EXPECT_EQ(a.TextId(), kButtons[j].textId) << j;
      EXPECT_EQ(a.Code(), kButtons[j].code) << j;
      EXPECT_EQ(a.ButtonIndex(), j);
      EXPECT_EQ(a.EventCount(), 0);
      // Default actions hold no events, so the check byte is the one for a count of 0.
      EXPECT_EQ(a.CheckByte(), CheckByteFor(0));
      // In the defaults, every byte of the button ahead of its action block is zero.
      for (std::size_t i = 0; i < ButtonAction::kAction; ++i) ASSERT_EQ(b.U8(i), 0) << j;
    }
    EXPECT_EQ(r.PollingRate(), 4);
    EXPECT_EQ(r.SelectedLevel(), 1);
    EXPECT_EQ(r.LightFlag(), 1);
    EXPECT_EQ(r.Reserved(), 2);
    EXPECT_EQ(r.BreathMode(), 1);
    EXPECT_EQ(r.BreathSpeed(), 0);
    EXPECT_EQ(r.LightLevel(), 3);
    EXPECT_EQ(r.PointerSpeed(), 10);
    EXPECT_EQ(r.EnhancePrecision(), 0);
    EXPECT_EQ(r.DoubleClickTime(), 550);
    EXPECT_EQ(r.WheelLines(), 3);
    EXPECT_EQ(r.WheelOnePage(), 0);
    EXPECT_TRUE(ChecksumVerifies(r));
  }
}

TEST(ProfileRecord, defaults_layBytesAtDocumentedOffsets) {
  const ProfileRecord r = DefaultProfile(2);
  const auto& b = r.Bytes();
  // The name is little-endian UTF-16 from byte 0: 'D' with a zero high byte, and unit 7, the "3"
  // of "Default3", at byte 14.
  EXPECT_EQ(b[0], 'D');
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[14], '3');
  // Button 0's action starts at 1084 + 41; button 6 at 1084 + 6 * 92 + 41.
  EXPECT_EQ(b[1125 + 2], 0x87);
  EXPECT_EQ(b[1125 + 3], 0);
  EXPECT_EQ(b[1677 + 0], 8);
  EXPECT_EQ(b[1677 + 1], 30);
  // Byte 3 of an action block holds its button index, 0 for button 0 and 6 here, matching
  // ButtonIndex().
  EXPECT_EQ(b[1677 + 3], 6);
  // Device settings start at byte 1728, in the order the first test reads them: polling rate 4,
  // selected level 1, light flag 1, reserved 2, breath mode 1, breath speed 0, light level 3.
  const std::uint8_t device[] = {4, 1, 1, 2, 1, 0, 3};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(b[1728 + i], device[i]) << i;
  // Level 1: enabled, step 1, palette 23, custom 0x00FF0000.
  const std::uint8_t level1[] = {1, 1, 23, 0, 0, 0, 0x00, 0x00, 0xFF, 0x00};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(b[1745 + i], level1[i]) << i;
  EXPECT_EQ(b[1795], 10);
  // The double-click time is 16-bit little-endian: 550 is 0x0226, stored as 0x26 then 0x02.
  EXPECT_EQ(b[1800], 550 & 0xFF);
  EXPECT_EQ(b[1801], 550 >> 8);
  EXPECT_EQ(b[1804], 3);
  // The checksum is stored little-endian in bytes 1809 and 1810, the last two of the record.
  EXPECT_EQ(b[1809] | (b[1810] << 8), ProfileChecksum(r));
}

TEST(ProfileRecord, defaultLevelColours_equalTheirPaletteCells) {
  const ProfileRecord r = DefaultProfile(0);
  // Each default level's palette cell and its custom colour are equal, so LevelColour gives the
  // same value whichever one it picks.
  const std::uint32_t expected[kDpiLevelCount] = {0x00FF00, 0xFF0000, 0x0000FF,
                                                  0x00FFFF, 0xFFFF00, 0xFF00FF};
  for (int k = 0; k < kDpiLevelCount; ++k) {
    EXPECT_EQ(LevelColour(r, k), expected[k]) << k;
    EXPECT_EQ(r.Level(k).customColor, expected[k]) << k;
  }
}

TEST(ProfileRecord, levelColour_choosesPaletteOrCustom) {
  struct Case {
    std::int32_t paletteIndex;
    std::uint32_t expected;
  };
  // Indexes 0 and 32 pick palette cells; anything below 0 or above 32, the int32 extremes
  // included, falls back to the custom colour 0x123456.
  const Case cases[] = {
      {0, 0x000064},  {32, 0x8000FF},        {-5, 0x123456},
      {33, 0x123456}, {INT32_MIN, 0x123456}, {INT32_MAX, 0x123456},
  };
  for (const Case& c : cases) {
    ProfileRecord r = DefaultProfile(0);
    r.SetLevel(
        2, {.enabled = 1, .dpiStep = 2, .paletteIndex = c.paletteIndex, .customColor = 0x123456});
    EXPECT_EQ(LevelColour(r, 2), c.expected) << c.paletteIndex;
  }
}

TEST(ProfileRecord, checksum_coversExactlyBytesBeforeIt) {
  ProfileRecord zero;
  EXPECT_EQ(ProfileChecksum(zero), 14417);

  const ProfileRecord base = DefaultProfile(0);
  const std::uint16_t sum = ProfileChecksum(base);
  // Flips bit 0 of each byte in turn: a flip in any byte before kChecksum must change the sum,
  // while a flip inside the checksum field leaves the sum as it was but stops the record
  // verifying.
  for (std::size_t i = 0; i < ProfileRecord::kSize; ++i) {
    ProfileRecord changed = base;
    changed.Bytes()[i] ^= 0x01;
    if (i < ProfileRecord::kChecksum) {
      ASSERT_NE(ProfileChecksum(changed), sum) << i;
    } else {
      ASSERT_EQ(ProfileChecksum(changed), sum) << i;
      ASSERT_FALSE(ChecksumVerifies(changed)) << i;
    }
  }
}

TEST(ProfileRecord, checksum_wrapsModulo65536) {
  ProfileRecord full;
  full.Bytes().fill(0xFF);
  // All 1809 covered bytes at 0xFF add 255 each to the zero record's sum, and the total is cut to
  // 16 bits as the static_cast cuts it here.
  EXPECT_EQ(ProfileChecksum(full), static_cast<std::uint16_t>(14417 + 1809 * 255));
}

TEST(ProfileRecord, name_isCutToTwentyUnitsAndTerminated) {
  ProfileRecord r = DefaultProfile(0);
  r.SetName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(r.Name(), u"ABCDEFGHIJKLMNOPQRST");
  // Twenty UTF-16 units fill bytes 0 to 39, so the terminator is the unit at byte 40 and the game
  // path starts at byte 42.
  EXPECT_EQ(r.U16(40), 0);
  EXPECT_EQ(r.U8(42), 0) << "the game path must not be touched";

  r.SetGamePath(std::u16string(600, u'x'));
  // The path keeps at most 520 units from byte 42; its terminator sits at byte 1082, which leaves
  // byte 1084, where the buttons start, untouched.
  EXPECT_EQ(r.GamePath().size(), 520u);
  EXPECT_EQ(r.U16(1082), 0);
  EXPECT_EQ(r.Button(0).Action().Code(), 0x87) << "the buttons must not be touched";

  // A name field filled to the end by a file reads only its 20 units.
  r.Bytes().fill(u'A' & 0xFF);
  // With every byte 0x41 the name field has no terminator, yet Name() stops after 20 units and
  // does not read on into the path.
  EXPECT_EQ(r.Name().size(), 20u);
}

TEST(ProfileRecord, effectiveLevel_isSelectedLevelModThree) {
  ProfileRecord r = DefaultProfile(0);
  const int expected[] = {0, 1, 2, 0, 1, 2};
  for (int level = 0; level < 6; ++level) {
    r.SetSelectedLevel(static_cast<std::uint8_t>(level));
    EXPECT_EQ(EffectiveLevel(r), expected[level]) << level;
  }
  r.SetSelectedLevel(255);
  // 255 mod 3 is 0.
  EXPECT_EQ(EffectiveLevel(r), 0);
}

TEST(ProfileRecord, accessors_outOfRangeIndexTouchNothing) {
  const ProfileRecord before = DefaultProfile(0);
  ProfileRecord r = before;
  // Indexes 7 and -1 lie one past each end of the seven buttons; setters given them write nothing,
  // and getters return a default value.
  r.SetButton(7, ButtonAction{});
  r.SetButton(-1, ButtonAction{});
  r.SetAction(100, ActionBlock{});
  r.SetLevel(6, DpiLevel{});
  r.SetLevel(-1, DpiLevel{});
  r.SetLevelStep(9, 3);
  EXPECT_EQ(r, before);
  EXPECT_EQ(r.Button(7), ButtonAction{});
  EXPECT_EQ(r.Level(6), DpiLevel{});

  ActionBlock a;
  a.SetEventCount(200);  // possible in a file
  // A stored count above the block's room reads as kMaxActionEvents, which is 40.
  EXPECT_EQ(a.UsedEventCount(), kMaxActionEvents);
  EXPECT_EQ(a.Event(40), 0);
  EXPECT_FALSE(a.IsPress(255));
  a.SetEvent(40, 5, true);
  // Event 40 is past the last slot, so SetEvent has written nothing from the direction bits to the
  // end of the block.
  for (std::size_t i = ActionBlock::kDirections; i < ActionBlock::kSize; ++i) EXPECT_EQ(a.U8(i), 0);
}

TEST(ProfileRecord, events_packDirectionsLeastSignificantBitFirst) {
  ActionBlock a;
  for (int i = 0; i < kMaxActionEvents; ++i) {
    ASSERT_TRUE(a.AppendEvent(static_cast<std::uint8_t>(i + 1), i % 3 == 0));
  }
  // The block is full at 40 events, so a 41st append is refused.
  EXPECT_FALSE(a.AppendEvent(1, true));
  EXPECT_EQ(a.EventCount(), 40);
  EXPECT_EQ(a.CheckByte(), CheckByteFor(40));
  // Bit i of direction byte i / 8 is set for a press; presses at events 0, 3 and 6 give bits 0, 3
  // and 6.
  EXPECT_EQ(a.U8(ActionBlock::kDirections), 0b01001001);
  // Presses at 33, 36 and 39 are bits 1, 4 and 7 of the fifth byte.
  EXPECT_EQ(a.U8(ActionBlock::kDirections + 4), 0b10010010);  // events 32..39
  // Event i was appended with code i + 1, so the last event holds 40.
  EXPECT_EQ(a.U8(ActionBlock::kEvents + 39), 40);
  for (int i = 0; i < kMaxActionEvents; ++i) EXPECT_EQ(a.IsPress(i), i % 3 == 0) << i;
}

TEST(ActionTemplates, table_holdsEveryMenuFunction) {
  // The table has 44 functions; the cases below sample single-code entries, event sequences and
  // entries with neither.
  EXPECT_EQ(ActionTemplates().size(), 44u);
  struct Case {
    const char* name;
    std::uint8_t kind, textId, code;
    std::vector<std::pair<std::uint8_t, bool>> events;
  };
  const Case cases[] = {
      {"MouseBtnLeft", 0, 13, 0x87, {}},
      {"HotKey", 2, 19, 0, {}},
      {"MouseBtnLDBClick", 0, 16, 0, {{0x87, true}, {0x87, false}, {0x87, true}, {0x87, false}}},
      {"Copy", 5, 36, 0, {{0x7F, true}, {0x03, true}, {0x03, false}, {0x7F, false}}},
      {"CloseWindow", 6, 48, 0, {{0x83, true}, {0x48, true}, {0x48, false}, {0x83, false}}},
      {"Max",
       6,
       50,
       0,
       {{0x83, true}, {0x39, true}, {0x39, false}, {0x83, false}, {0x18, true}, {0x18, false}}},
      {"WindowGUI", 6, 57, 0x85, {}},
      {"VolDec", 4, 29, 0x76, {}},
      {"KeyDisable", 8, 56, 0, {{0x00, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ActionTemplate* t = FindActionTemplate(c.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->block.Kind(), c.kind);
    EXPECT_EQ(t->block.TextId(), c.textId);
    EXPECT_EQ(t->block.Code(), c.code);
    EXPECT_EQ(t->block.ButtonIndex(), 0);
    ASSERT_EQ(t->block.EventCount(), c.events.size());
    EXPECT_EQ(t->block.CheckByte(), CheckByteFor(static_cast<std::uint8_t>(c.events.size())));
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      EXPECT_EQ(t->block.Event(static_cast<int>(i)), c.events[i].first) << i;
      EXPECT_EQ(t->block.IsPress(static_cast<int>(i)), c.events[i].second) << i;
    }
  }
  // Lookup uses the exact, case-sensitive name.
  EXPECT_EQ(FindActionTemplate("mousebtnleft"), nullptr);
}

TEST(ActionTemplates, everyTemplate_isConsistent) {
  for (const ActionTemplate& t : ActionTemplates()) {
    SCOPED_TRACE(std::string(t.name));
    // Finding each name returns this very entry, so no earlier entry has the same name.
    EXPECT_EQ(FindActionTemplate(t.name), &t) << "names are unique";
    // A function is either one code or a sequence, never both.
    EXPECT_TRUE(t.block.Code() == 0 || t.block.EventCount() == 0);
    EXPECT_EQ(t.block.CheckByte(), CheckByteFor(t.block.EventCount()));
    // Event slots past the used count stay zero.
    for (int i = t.block.EventCount(); i < kMaxActionEvents; ++i) ASSERT_EQ(t.block.Event(i), 0);
  }
}

}  // namespace
}  // namespace qv
