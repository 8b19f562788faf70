/*
 * Drives the simulated firmware with fixed-size commands. Accepted ones change its MouseState, and
 * the first command's echo shows the answer's form. A button sequence is gathered from chunks and
 * stored only at commit. Each rejected command gets a verdict, no answer, a count in RejectedCount
 * and no change of state.
 */
#include "platform/sim/firmware_model.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

// The model is built with this value, and the commands' check bytes are their value XOR kGuard.
constexpr std::uint8_t kGuard = 0x5A;
using Command = std::array<std::uint8_t, kFirmwareCommandSize>;

// Lets a brace list be passed as a Command.
FirmwareModel::Outcome Take(FirmwareModel& firmware, Command command) {
  return firmware.Take(command);
}

TEST(FirmwareModel, applied_commands_are_echoed_and_decoded) {
  FirmwareModel firmware(kGuard);
  // The echoed answer repeats the command byte with zeros, and the next three state checks find 8,
  // 0x0C and 0x20 stored.
  const auto outcome = Take(firmware, {0x31, 8, 0x0C, 0x20, 0, 0});
  ASSERT_TRUE(outcome.answer.has_value());
  EXPECT_EQ(*outcome.answer, (FirmwareReport{0x31, 0, 0, 0, 0}));
  // Sets level 4 to {1,2,3,5}, and the level also becomes current.
  EXPECT_EQ(Take(firmware, {0xB2, 4, 1, 2, 3, 5}).verdict, FirmwareVerdict::Applied);
  // Button 6 gets 0xFF with its guarded check byte and the value 181, and becomes Single with 181.
  EXPECT_EQ(Take(firmware, {0x53, 6, 0xFF, 0xFF ^ kGuard, 181, 0}).verdict,
            FirmwareVerdict::Applied);

  const MouseState& state = firmware.State();
  EXPECT_EQ(state.pollingRate, 8);
  EXPECT_EQ(state.lightCode, 0x0C);
  EXPECT_EQ(state.breathCode, 0x20);
  EXPECT_EQ(state.levels[4], (MouseLevelState{1, 2, 3, 5}));
  EXPECT_EQ(state.currentLevel, 4);
  EXPECT_EQ(state.buttons[6], (MouseButtonState{MouseButtonState::Kind::Single, 181, {}}));
  // An all-zero setting puts button 6 back to BuiltIn.
  EXPECT_EQ(Take(firmware, {0x53, 6, 0, 0, 0, 0}).verdict, FirmwareVerdict::Applied);
  EXPECT_EQ(firmware.State().buttons[6].kind, MouseButtonState::Kind::BuiltIn);
}

TEST(FirmwareModel, sequence_is_assembled_from_chunks_at_commit) {
  FirmwareModel firmware(kGuard);
  // Nine events: press/release alternating, the ninth's direction in the second byte.
  const std::uint8_t count = 9;
  // The header for button 2 carries the count 9 and its check 9 XOR kGuard.
  ASSERT_EQ(Take(firmware, {0x51, 0, 2, count, count ^ kGuard, 0x55}).verdict,
            FirmwareVerdict::Applied);
  ASSERT_EQ(Take(firmware, {0x51, 4, 0x01, 0, 0, 0}).verdict, FirmwareVerdict::Applied);
  // Chunks at offsets 8, 12 and 16 give the key values 10 to 18. The events alternate press and
  // release starting with a press, so the ninth, 18, is a press.
  ASSERT_EQ(Take(firmware, {0x51, 8, 10, 11, 12, 13}).verdict, FirmwareVerdict::Applied);
  ASSERT_EQ(Take(firmware, {0x51, 12, 14, 15, 16, 17}).verdict, FirmwareVerdict::Applied);
  ASSERT_EQ(Take(firmware, {0x51, 16, 18, 0, 0, 0}).verdict, FirmwareVerdict::Applied);
  EXPECT_EQ(firmware.State().buttons[2].kind,
            MouseButtonState::Kind::BuiltIn);  // not before commit
  // Only this commit copies the gathered events into button 2.
  ASSERT_EQ(Take(firmware, {0x52, 0x80, 0, 0, 0, 0}).verdict, FirmwareVerdict::Applied);

  const auto& events = firmware.State().buttons[2].events;
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0], (MouseKeyEvent{true, 10}));
  EXPECT_EQ(events[1], (MouseKeyEvent{false, 11}));
  EXPECT_EQ(events[8], (MouseKeyEvent{true, 18}));
  // The buffer is consumed: a second commit has nothing valid to store.
  EXPECT_EQ(Take(firmware, {0x52, 0x80, 0, 0, 0, 0}).verdict, FirmwareVerdict::BadCheckByte);
}

TEST(FirmwareModel, bad_commands_are_rejected_without_answer) {
  const struct {
    Command command;
    FirmwareVerdict verdict;
  } cases[] = {
      {{0x53, 0, 0xFF, 0x00, 181, 0}, FirmwareVerdict::BadCheckByte},
      {{0x53, 7, 0, 0, 0, 0}, FirmwareVerdict::BadParameter},
      {{0x53, 1, 0x10, 0, 0, 0}, FirmwareVerdict::BadParameter},
      {{0xB2, 6, 0, 0, 0, 0}, FirmwareVerdict::BadParameter},
      {{0x51, 48, 0, 0, 0, 0}, FirmwareVerdict::BadParameter},
      {{0x51, 2, 0, 0, 0, 0}, FirmwareVerdict::BadParameter},
      {{0x52, 0x00, 0, 0, 0, 0}, FirmwareVerdict::BadParameter},
      {{0x40, 0, 0, 0, 0, 0}, FirmwareVerdict::UnknownCommand},
  };
  FirmwareModel firmware(kGuard);
  const MouseState before = firmware.State();
  for (const auto& c : cases) {
    const auto outcome = Take(firmware, c.command);
    EXPECT_EQ(outcome.verdict, c.verdict) << int{c.command[0]} << " " << int{c.command[1]};
    EXPECT_FALSE(outcome.answer.has_value());
  }
  // Every case counts as one rejection and the state stays unchanged.
  EXPECT_EQ(firmware.RejectedCount(), std::size(cases));
  EXPECT_EQ(firmware.State(), before);

  // A commit whose check byte does not fit its count, or whose count is too large.
  Take(firmware, {0x51, 0, 1, 3, 3 ^ 0x11, 0});
  EXPECT_EQ(Take(firmware, {0x52, 0x80, 0, 0, 0, 0}).verdict, FirmwareVerdict::BadCheckByte);
  // A correctly guarded count of 41 is refused as a bad parameter at commit.
  Take(firmware, {0x51, 0, 1, 41, 41 ^ kGuard, 0});
  EXPECT_EQ(Take(firmware, {0x52, 0x80, 0, 0, 0, 0}).verdict, FirmwareVerdict::BadParameter);
  EXPECT_EQ(firmware.State(), before);
}

}  // namespace
}  // namespace qv
