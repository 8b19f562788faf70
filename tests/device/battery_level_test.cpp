/*
 * Checks the battery arithmetic against fixed tables. PlaceBatteryReading turns a raw reading into
 * percent and centivolts for given constants, and StepBatteryPercent rounds to fives. BatteryLevel
 * chooses what is shown over a run of readings, and BatteryWarning chooses when a level warns.
 * Each BatteryLevel and BatteryWarning is built fresh per case, so no state carries from one row
 * to the next.
 */
#include "device/battery_level.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace qv {
namespace {

TEST(BatteryLevel, place_covers_the_valid_range_and_nothing_else) {
  const BatteryConstants shipped;  // 0..249, 3.00..4.20 V
  const struct {
    int raw;
    std::optional<BatteryReading> placed;
  } cases[] = {
      {0, BatteryReading{0, 300}},
      {249, BatteryReading{100, 420}},
      {124, BatteryReading{49, 359}},
      {30, BatteryReading{12, 314}},
      {-1, std::nullopt},
      {250, std::nullopt},
      {255, std::nullopt},
  };
  // The expected values follow truncating division over the inclusive range. Raw 124 gives
  // 124*100/249 = 49.8, so 49 percent, and 300 + 124*120/249 = 359.76, so 359 centivolts.
  for (const auto& c : cases) EXPECT_EQ(PlaceBatteryReading(shipped, c.raw), c.placed) << c.raw;
}

// A range with no width, with reversed bounds or with a negative voltage must give nullopt rather
// than divide or place. Equal voltages are allowed and give that voltage, while raw 150 in
// 100..200 still gives 50 percent.
TEST(BatteryLevel, constants_without_a_range_give_no_level) {
  const struct {
    BatteryConstants constants;
    int raw;
    std::optional<BatteryReading> placed;
  } cases[] = {
      {{.validMin = 10, .validMax = 10}, 10, std::nullopt},     // empty range: no division by 0
      {{.validMin = 200, .validMax = 100}, 150, std::nullopt},  // reversed
      {{.minVol = 420, .maxVol = 300}, 100, std::nullopt},      // voltages reversed
      {{.minVol = -5, .maxVol = 300}, 100, std::nullopt},
      // The widest range an int allows still places without overflow.
      {{.validMin = INT_MIN, .validMax = INT_MAX, .minVol = 0, .maxVol = INT_MAX},
       INT_MAX,
       BatteryReading{100, INT_MAX}},
      {{.validMin = 100, .validMax = 200, .minVol = 350, .maxVol = 350},
       150,
       BatteryReading{50, 350}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceBatteryReading(c.constants, c.raw), c.placed)
        << c.constants.validMin << ".." << c.constants.validMax;
  }
}

TEST(BatteryLevel, percent_moves_in_steps_of_five) {
  const struct {
    int percent;
    int step;
  } cases[] = {{0, 0},   {2, 0},    {3, 5},     {12, 10}, {13, 15},
               {97, 95}, {98, 100}, {100, 100}, {-7, 0},  {130, 100}};
  // Rounds to the nearest multiple of five and clamps to 0..100. For example, 12 is two from 10
  // and goes down, 13 goes up to 15, and -7 and 130 land on the ends.
  for (const auto& c : cases) EXPECT_EQ(StepBatteryPercent(c.percent), c.step) << c.percent;
}

// Each reading in turn, and the level shown after it (-1: none).
TEST(BatteryLevel, a_new_step_shows_only_when_two_readings_agree) {
  const struct {
    const char* name;
    std::vector<int> raws;
    std::vector<int> shown;
  } cases[] = {
      {"first valid reading shows at once", {300, 249}, {-1, 100}},
      {"second agreeing reading moves it", {249, 30, 30}, {100, 100, 10}},
      {"jitter across a step edge never moves it", {155, 157, 155, 157, 155}, {60, 60, 60, 60, 60}},
      {"two different new steps do not agree", {249, 200, 150, 150}, {100, 100, 100, 60}},
      {"an invalid reading between two agreeing ones is ignored",
       {249, 30, 252, 30},
       {100, 100, 100, 10}},
      {"a reading back on the shown step drops the candidate",
       {249, 30, 249, 30},
       {100, 100, 100, 100}},
  };
  // In the jitter case, 155 places at 62 percent (step 60) and 157 at 63 percent (step 65). Each
  // 157 is a new candidate that the next 155 drops before it can be confirmed.
  for (const auto& c : cases) {
    BatteryLevel level;
    std::vector<int> shown;
    for (int raw : c.raws) {
      (void)level.Reading(raw);
      shown.push_back(level.Shown() ? level.Shown()->percent : -1);
    }
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

TEST(BatteryLevel, unplug_forgets_the_level_and_the_candidate) {
  BatteryLevel level;
  EXPECT_TRUE(level.Reading(249));
  // Reading returns true here when it changes the shown level, and false when 30, at step 10, only
  // becomes a candidate.
  EXPECT_FALSE(level.Reading(30));
  level.Forget();
  EXPECT_FALSE(level.Shown().has_value());
  EXPECT_TRUE(level.Reading(200));
  EXPECT_EQ(level.Shown()->percent, 80);
  // 200 places at 80 percent, and 300 + 200*120/249 = 396.4 truncates to 396.
  EXPECT_EQ(level.Shown()->centiVolts, 396);
  EXPECT_FALSE(level.Reading(30));  // the candidate from before the unplug is gone
  EXPECT_EQ(level.Shown()->percent, 80);
}

// Each level in turn, and whether it warns (threshold 15, re-armed above 25).
TEST(BatteryWarning, warns_once_below_the_threshold_and_rearms_above_it_plus_ten) {
  const struct {
    const char* name;
    int threshold;
    std::vector<int> levels;
    std::vector<bool> warns;
  } cases[] = {
      {"first low level warns, lower ones do not",
       15,
       {100, 10, 10, 5, 0},
       {false, true, false, false, false}},
      {"the threshold itself is not low", 15, {15, 20}, {false, false}},
      {"a low start warns", 15, {5}, {true}},
      {"charging to the margin does not rearm", 15, {10, 25, 10}, {true, false, false}},
      {"charging past the margin rearms", 15, {10, 30, 10}, {true, false, true}},
      {"zero never warns", 0, {0, 100, 0}, {false, false, false}},
      {"above 100 means any level but full warns", 500, {100, 95}, {false, true}},
  };
  // With threshold 15, the first 10 warns, and only a level above 25 re-arms it, so 25 keeps it
  // silent and 30 lets the next 10 warn again.
  for (const auto& c : cases) {
    BatteryWarning warning(c.threshold);
    std::vector<bool> warns;
    for (int level : c.levels) warns.push_back(warning.Level(level));
    EXPECT_EQ(warns, c.warns) << c.name;
  }
}

}  // namespace
}  // namespace qv
