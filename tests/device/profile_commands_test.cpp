/*
 * Tests the encoders that turn profile settings into device commands. These are colour scaling to
 * 0..9 steps, DPI step and key code lookups, light and breath codes, the sent selected level, the
 * level-colour command, and the button-action command sequence. Expected commands are compared as
 * hex text of Bytes(), which begin with report id 05 and the command byte.
 */
#include "device/profile_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/action_templates.h"

namespace qv {
namespace {

std::string Hex(const DeviceCommand& command) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : command.Bytes()) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::vector<std::string> Hex(const std::vector<DeviceCommand>& commands) {
  std::vector<std::string> lines;
  for (const auto& command : commands) lines.push_back(Hex(command));
  return lines;
}

// Red fills the low byte, green the next and blue the third, so Rgb(255, 128, 0) is 0x0080FF.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | (g << 8) | (b << 16);
}

// The smallest channel value whose 0..9 step is `step`.
std::uint32_t ChannelForStep(int step) {
  // Rounds 255*step/9 up: step 1 gives 263/9 = 29, so Rgb(28, 28, 28) below sits just under step 1
  // and sends all zeros.
  return (255u * static_cast<std::uint32_t>(step) + 8) / 9;
}

TEST(ProfileCommands, scale_colour_matches_worked_colours) {
  const struct {
    std::uint32_t colour;
    LevelColourBytes sent;
  } cases[] = {
      {Rgb(255, 0, 0), {9, 0, 0}},   {Rgb(0, 255, 0), {0, 9, 0}},
      {Rgb(0, 0, 255), {0, 0, 9}},   {Rgb(255, 255, 255), {4, 4, 9}},
      {Rgb(255, 255, 0), {9, 9, 0}}, {Rgb(0, 255, 255), {0, 4, 9}},
      {Rgb(255, 128, 0), {9, 1, 0}}, {Rgb(128, 128, 128), {1, 1, 2}},
      {Rgb(100, 0, 0), {1, 0, 0}},   {Rgb(0, 0, 100), {0, 0, 3}},
      {Rgb(28, 28, 28), {0, 0, 0}},
  };
  // Red 100 is step 3 and sends 1, while blue 100 alone is also step 3 and goes unscaled. White
  // drops red and green to 4 because blue is at step 9.
  for (const auto& c : cases) EXPECT_EQ(ScaleColour(c.colour), c.sent) << std::hex << c.colour;
}

TEST(ProfileCommands, scale_colour_follows_the_firmware_tables_for_every_step) {
  constexpr int kBlueSent[10] = {0, 1, 1, 1, 2, 4, 6, 7, 8, 9};
  constexpr int kRedSent[4][10] = {
      {0, 1, 1, 1, 1, 2, 4, 5, 7, 9},  // blue step 0..6
      {0, 1, 1, 1, 1, 2, 3, 4, 5, 7},  // blue step 7
      {0, 1, 1, 1, 1, 1, 2, 3, 4, 5},  // blue step 8
      {0, 1, 1, 1, 1, 1, 2, 2, 3, 4},  // blue step 9
  };
  for (int blue = 0; blue <= 9; ++blue) {
    for (int red = 1; red <= 9; ++red) {
      const LevelColourBytes sent = ScaleColour(Rgb(ChannelForStep(red), 0, ChannelForStep(blue)));
      // Blue steps up to 6 share the first row; steps 7, 8 and 9 take rows 1 to 3, each lowering
      // red and green further.
      const int row = blue <= 6 ? 0 : blue - 6;
      EXPECT_EQ(sent.red, kRedSent[row][red]) << "red " << red << " blue " << blue;
      EXPECT_EQ(sent.blue, kBlueSent[blue]) << "red " << red << " blue " << blue;
      // Green follows the same table as red.
      EXPECT_EQ(ScaleColour(Rgb(0, ChannelForStep(red), ChannelForStep(blue))).green,
                kRedSent[row][red]);
    }
    // Without red and green, blue goes unscaled.
    EXPECT_EQ(ScaleColour(Rgb(0, 0, ChannelForStep(blue))).blue, blue);
  }
}

TEST(ProfileCommands, device_encodings_cover_every_byte) {
  const std::uint8_t expected[] = {4, 0, 1, 2, 3, 5};
  // Steps 0..5 map through a fixed table, and any step from 6 up sends the highest code, 5.
  for (std::uint8_t step = 0; step < 6; ++step) EXPECT_EQ(DpiStepCode(step), expected[step]);
  EXPECT_EQ(DpiStepCode(6), 5);  // steps past the table count as the highest
  EXPECT_EQ(DpiStepCode(255), 5);

  EXPECT_EQ(DeviceKeyCodeOrZero(0), 0);
  EXPECT_EQ(DeviceKeyCodeOrZero(3), 48);     // C
  EXPECT_EQ(DeviceKeyCodeOrZero(139), 185);  // mouse forward
  EXPECT_EQ(DeviceKeyCodeOrZero(141), 137);
  // Key indices past 141 send 0, the same as no key.
  EXPECT_EQ(DeviceKeyCodeOrZero(142), 0);  // beyond the index range: no key
  EXPECT_EQ(DeviceKeyCodeOrZero(255), 0);
}

TEST(ProfileCommands, light_codes_from_breath_and_light_settings) {
  const struct {
    std::uint8_t breathMode, breathSpeed, lightLevel, lightFlag;
    std::uint8_t light, breath;
  } cases[] = {
      {1, 0, 3, 1, 0x0C, 0x10},  // defaults
      {0, 0, 0, 0, 0x00, 0x00},   {0, 2, 1, 0, 0x01, 0x00}, {0, 0, 2, 1, 0x0A, 0x00},
      {0, 0, 3, 0, 0x04, 0x00},   {1, 1, 0, 0, 0x04, 0x20}, {1, 2, 1, 1, 0x0C, 0x40},
      {1, 5, 0, 0, 0x04, 0x40},    // breath speed past 2 counts as 2
      {0, 0, 200, 0, 0x04, 0x00},  // light level past 3 counts as 3
  };
  // Breath speed clamps at 2 and light level at 3; in these rows breath mode 0 sends breath code 0
  // whatever the speed.
  for (const auto& c : cases) {
    // Starting from DefaultProfile(0) means only the four settings set below differ between rows.
    ProfileRecord profile = DefaultProfile(0);
    profile.SetBreathMode(c.breathMode);
    profile.SetBreathSpeed(c.breathSpeed);
    profile.SetLightLevel(c.lightLevel);
    profile.SetLightFlag(c.lightFlag);
    const LightCodes codes = LightCodesFor(profile);
    EXPECT_EQ(codes.light, c.light) << int{c.breathMode} << int{c.breathSpeed} << int{c.lightLevel};
    EXPECT_EQ(codes.breath, c.breath) << int{c.breathMode} << int{c.breathSpeed};
  }
}

TEST(ProfileCommands, selected_level_past_five_is_sent_as_its_effective_level) {
  ProfileRecord profile = DefaultProfile(0);
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0}, {4, 4}, {5, 5},
                                                         {6, 0}, {7, 1}, {255, 0}};
  for (const auto& [stored, sent] : cases) {
    profile.SetSelectedLevel(stored);
    // Stored levels 0 to 5 go as they are; for the values past 5 the table fixes what is sent: 6
    // sends 0, 7 sends 1 and 255 sends 0.
    EXPECT_EQ(SentSelectedLevel(profile), sent) << int{stored};
  }
}

TEST(ProfileCommands, level_colour_repeats_levels_zero_to_two) {
  ProfileRecord profile = DefaultProfile(0);
  // The bytes after 05 b2 are the level, its three colour steps and its DPI step code.
  EXPECT_EQ(Hex(LevelColourCommand(profile, 0)), "05 b2 00 00 09 00 04");
  EXPECT_EQ(Hex(LevelColourCommand(profile, 4)), "05 b2 04 00 00 09 00");
  EXPECT_EQ(Hex(LevelColourCommand(profile, 5)), "05 b2 05 09 00 00 01");

  DpiLevel level = profile.Level(2);
  level.paletteIndex = -1;  // the level's own colour instead of the palette
  level.customColor = Rgb(255, 255, 0);
  level.dpiStep = 9;
  profile.SetLevel(2, level);
  // Yellow scales to 9 9 0, and DPI step 9, past the table, sends code 5.
  EXPECT_EQ(Hex(LevelColourCommand(profile, 2)), "05 b2 02 09 09 00 05");
  level.paletteIndex = 40;  // past the palette: also the own colour
  profile.SetLevel(2, level);
  // Level 5 sends level 2's changed colour and step, so it follows level 2's settings.
  EXPECT_EQ(Hex(LevelColourCommand(profile, 5)), "05 b2 05 09 09 00 05");
}

TEST(ProfileCommands, button_action_single_builtin_and_sequence) {
  const ActionTemplate* left = FindActionTemplate("MouseBtnLeft");
  const ActionTemplate* dpi = FindActionTemplate("DpiDec");
  const ActionTemplate* copy = FindActionTemplate("Copy");
  ASSERT_TRUE(left && dpi && copy);
  // A single action is one 0x53 command for the slot. A sequence is 0x51 chunks whose second byte
  // is the offset into the block in steps of four, followed by a 0x52 commit.
  EXPECT_EQ(Hex(ButtonActionCommands(left->block, 0)),
            (std::vector<std::string>{"05 53 00 ff a5 b5 00"}));
  EXPECT_EQ(Hex(ButtonActionCommands(dpi->block, 5)),
            (std::vector<std::string>{"05 53 05 00 00 00 00"}));
  // Left Control and C pressed, then C and Left Control released.
  EXPECT_EQ(Hex(ButtonActionCommands(copy->block, 2)),
            (std::vector<std::string>{"05 51 00 02 04 5e 03", "05 51 04 00 00 00 00",
                                      "05 51 08 3a 30 30 3a", "05 52 80 00 00 00 00"}));
}

TEST(ProfileCommands, button_action_chunks_pad_and_bound_the_events) {
  ActionBlock five;
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(five.AppendEvent(static_cast<std::uint8_t>(1 + i), i % 2 == 0));
  five.SetU8(ActionBlock::kEvents + 5, 7);  // a stale event past the count is not sent
  // Eight header bytes plus five event bytes make 13, so four chunks are sent and the last is
  // padded with zeros; the stale byte past the count stays out.
  EXPECT_EQ(Hex(ButtonActionCommands(five, 3)),
            (std::vector<std::string>{"05 51 00 03 05 5f 15", "05 51 04 00 00 00 00",
                                      "05 51 08 1f 32 30 21", "05 51 0c 13 00 00 00",
                                      "05 52 80 00 00 00 00"}));

  ActionBlock full;
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(full.AppendEvent(200, true));  // unknown key index
  full.SetEventCount(250);                                                // only a file holds this
  // The event count is capped at 40, so the 250 stored here is sent as 40 and fills 12 chunks.
  const auto commands = ButtonActionCommands(full, 6);
  ASSERT_EQ(commands.size(), 13u);  // 12 chunks cover 8 + 40 bytes, then the commit
  EXPECT_EQ(Hex(commands[0]), "05 51 00 06 28 72 ff");   // counted as 40, check byte of 40
  EXPECT_EQ(Hex(commands[11]), "05 51 2c 00 00 00 00");  // unknown keys go as 0
  EXPECT_EQ(commands[12].Command(), 0x52);
}

}  // namespace
}  // namespace qv
