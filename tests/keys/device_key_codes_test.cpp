/*
 * Checks the mapping from KeyIndex to device key code in three ways. Sample indices must give
 * their expected codes. Every index below kKeyIndexCount must have a code, and no two indices may
 * share one. Every byte value from kKeyIndexCount through 255 must give std::nullopt.
 */
#include "keys/device_key_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

TEST(DeviceKeyCodes, code_of_index_matches_reference_values) {
  struct Case {
    int index;
    int code;
  };
  // The samples include index 0, whose code is 0, so a present zero has to be told apart from the
  // empty optional.
  const Case cases[] = {
      {0, 0},     {1, 31},    {3, 48},    {17, 17},   {26, 46},   {27, 1},   {28, 2},    {37, 11},
      {40, 14},   {43, 27},   {49, 42},   {51, 45},   {55, 56},   {56, 59},  {57, 61},   {60, 79},
      {61, 89},   {63, 84},   {64, 80},   {67, 86},   {68, 110},  {69, 112}, {80, 123},  {84, 129},
      {85, 130},  {90, 135},  {91, 107},  {92, 90},   {93, 99},   {94, 93},  {102, 101}, {103, 95},
      {108, 108}, {109, 150}, {126, 167}, {127, 58},  {128, 64},  {129, 44}, {130, 57},  {133, 127},
      {134, 128}, {135, 181}, {139, 185}, {140, 136}, {141, 137},
  };
  for (const Case& c : cases) {
    // Comparing the optional with an int passes only when the optional holds a value equal to the
    // code, so a missing code also fails here.
    EXPECT_EQ(DeviceKeyCodeFromKeyIndex(static_cast<KeyIndex>(c.index)), c.code)
        << "index " << c.index;
  }
}

TEST(DeviceKeyCodes, every_index_has_its_own_code) {
  std::set<int> seen;
  for (int i = 0; i < kKeyIndexCount; ++i) {
    const auto code = DeviceKeyCodeFromKeyIndex(static_cast<KeyIndex>(i));
    ASSERT_TRUE(code.has_value()) << "index " << i;
    // set::insert returns false in .second when the code is already in the set, which catches any
    // two indices that share a code.
    EXPECT_TRUE(seen.insert(*code).second) << "index " << i << " repeats code " << int{*code};
  }
}

TEST(DeviceKeyCodes, bytes_beyond_index_range_have_no_code) {
  for (int i = kKeyIndexCount; i < 256; ++i) {
    EXPECT_EQ(DeviceKeyCodeFromKeyIndex(static_cast<KeyIndex>(i)), std::nullopt) << "byte " << i;
  }
}

}  // namespace
}  // namespace qv
