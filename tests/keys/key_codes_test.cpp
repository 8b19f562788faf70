/*
 * Tests the two-way mapping between KeyIndex and KeyUsage. Every index whose usage is not kNoUsage
 * must map back to itself. The indices without a usage must be exactly the listed keyless ones
 * plus every byte from kKeyIndexCount upward. Sample usages are pinned at the ends of their runs.
 * Usages that no index produces map back to index 0.
 */
#include "keys/key_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

TEST(KeyCodes, usage_round_trips_for_every_index_with_a_key) {
  for (int i = 0; i < kKeyIndexCount; ++i) {
    const auto index = static_cast<KeyIndex>(i);
    const KeyUsage usage = UsageFromKeyIndex(index);
    // Keyless indices have nothing to map back, so only indices with a real usage are
    // round-tripped.
    if (usage == kNoUsage) continue;
    EXPECT_EQ(KeyIndexFromUsage(usage), index) << "index " << i;
  }
}

TEST(KeyCodes, indices_without_usage_are_exactly_the_keyless_ones) {
  const std::set<int> keyless = {0,  40, 55,  56,  85,  86,  87,  88,  89,
                                 90, 91, 135, 136, 137, 138, 139, 140, 141};
  for (int i = 0; i < 256; ++i) {
    const bool hasUsage = UsageFromKeyIndex(static_cast<KeyIndex>(i)) != kNoUsage;
    // The loop covers all 256 byte values, so indices at or above kKeyIndexCount must also report
    // kNoUsage.
    const bool expected = i < kKeyIndexCount && !keyless.contains(i);
    EXPECT_EQ(hasUsage, expected) << "index " << i;
  }
}

TEST(KeyCodes, usage_of_index_matches_reference_values) {
  struct Case {
    int index;
    KeyUsage usage;
  };
  // Both ends of every run, and the singles between them, so that a shifted row shows.
  const Case cases[] = {
      {1, 0x04},     {5, 0x08},     {26, 0x1D},    {27, 0x35},    {28, 0x1E},    {37, 0x27},
      {38, 0x2D},    {39, 0x2E},    {41, 0x2A},    {45, 0x31},    {46, 0x39},    {49, 0x32},
      {50, 0x28},    {51, 0x64},    {54, 0x38},    {57, 0x2C},    {58, 0x49},    {60, 0x50},
      {61, 0x4F},    {62, 0x52},    {63, 0x51},    {66, 0x4B},    {67, 0x4E},    {68, 0x29},
      {69, 0x3A},    {80, 0x45},    {81, 0x46},    {83, 0x48},    {84, 0x65},    {92, 0x53},
      {93, 0x62},    {94, 0x59},    {102, 0x61},   {103, 0x54},   {105, 0x63},   {108, 0x58},
      {109, 0x8224}, {112, 0x8227}, {113, 0x8221}, {114, 0x822A}, {116, 0x818A}, {117, 0x80E2},
      {121, 0x80CC}, {124, 0x8183}, {126, 0x8192}, {127, 0xE0},   {128, 0xE4},   {129, 0xE1},
      {132, 0xE6},   {133, 0xE3},   {134, 0xE7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsageFromKeyIndex(static_cast<KeyIndex>(c.index)), c.usage) << "index " << c.index;
  }
}

TEST(KeyCodes, index_from_usage_gives_none_for_unknown_usages) {
  struct Case {
    KeyUsage usage;
    KeyIndex index;
  };
  // Index 0 is the answer for any usage without a key. Besides 0x0000 and values beyond both
  // ranges, this covers 0x0090, 0x0091 and 0x80B7, which IdentifyKey does report elsewhere but
  // which no KeyIndex owns.
  const Case cases[] = {
      {0x04, 1},
      {0xE0, kKeyIndexLeftCtrl},
      {0xE3, kKeyIndexLeftWin},
      {0x8224, 109},
      {0x0000, 0},
      {0x0090, 0},
      {0x0091, 0},
      {0x0068, 0},
      {0x80B7, 0},
      {0x0100, 0},
      {0x8000, 0},
      {0xFFFF, 0},
  };
  for (const Case& c : cases) {
    // std::hex stays set on the stream, so the usage prints in hexadecimal after the 0x prefix.
    EXPECT_EQ(KeyIndexFromUsage(c.usage), c.index) << std::hex << "usage 0x" << c.usage;
  }
}

}  // namespace
}  // namespace qv
