// For random valid profiles, what the simulated mouse holds after a download is what the
// profile says.

#include <gtest/gtest.h>

#include <random>

#include "device/profile_commands.h"
#include "keys/device_key_codes.h"
#include "link_fixture.h"

namespace qv::test {
namespace {

// Downloads random profiles and compares the simulated firmware's state with a state built from
// each profile's own fields.
class RoundTrip : public LinkFixture {
 protected:
  // Starts from DefaultProfile(0) and sets every button and every field within ranges the device
  // takes: rate 1, 2, 4 or 8, selected level 0 to 5, and a 24-bit colour.
  ProfileRecord RandomProfile() {
    ProfileRecord profile = DefaultProfile(0);
    for (int button = 0; button < kButtonCount; ++button) {
      profile.SetAction(button, RandomAction());
    }
    static constexpr std::uint8_t kRates[] = {1, 2, 4, 8};
    profile.SetPollingRate(kRates[Pick(0, 3)]);
    profile.SetSelectedLevel(Byte(0, 5));
    profile.SetLightFlag(Byte(0, 1));
    profile.SetBreathMode(Byte(0, 1));
    profile.SetBreathSpeed(Byte(0, 2));
    profile.SetLightLevel(Byte(0, 3));
    for (int level = 0; level < kDpiLevelCount; ++level) {
      profile.SetLevel(level, DpiLevel{Byte(0, 1), Byte(0, 5), Pick(-32, 32),
                                       static_cast<std::uint32_t>(Pick(0, 0xFFFFFF))});
    }
    return profile;
  }

  ActionBlock RandomAction() {
    ActionBlock action;
    // Three kinds with equal chance: a single code 1 to 141, an empty block, or 1 to 40 random key
    // events.
    switch (Pick(0, 2)) {
      case 0:
        action.SetCode(Byte(1, 141));
        break;
      case 1:
        break;  // the mouse's built-in function
      default:
        for (int i = Pick(1, 40); i > 0; --i) action.AppendEvent(Byte(0, 141), Pick(0, 1) == 1);
    }
    return action;
  }

  // What the mouse should hold, from the profile's own fields.
  static MouseState Expected(const ProfileRecord& profile) {
    // Dereferenced without a check, so every key index 0 to 141 that RandomAction picks must have
    // an entry in DeviceKeyCodeTable.
    const auto code = [](std::uint8_t keyIndex) { return *DeviceKeyCodeTable[keyIndex]; };
    MouseState state;
    for (int button = 0; button < kButtonCount; ++button) {
      const ActionBlock action = profile.Action(button);
      MouseButtonState& expected = state.buttons[static_cast<std::size_t>(button)];
      // A nonzero code wins over any events; zero code with no events leaves the default button
      // state.
      if (action.Code() != 0) {
        expected = {MouseButtonState::Kind::Single, code(action.Code()), {}};
      } else if (action.EventCount() > 0) {
        expected.kind = MouseButtonState::Kind::Sequence;
        for (int i = 0; i < action.EventCount(); ++i) {
          expected.events.push_back({action.IsPress(i), code(action.Event(i))});
        }
      }
    }
    // Levels 3 to 5 repeat profile levels 0 to 2 through level % 3; for example level 4 reads
    // profile level 1, and a dpiStep of 0 gives code 4.
    static constexpr std::uint8_t kStepCodes[] = {4, 0, 1, 2, 3, 5};
    for (int level = 0; level < kDpiLevelCount; ++level) {
      const LevelColourBytes colour = ScaleColour(LevelColour(profile, level % 3));
      state.levels[static_cast<std::size_t>(level)] = {
          colour.red, colour.green, colour.blue, kStepCodes[profile.Level(level % 3).dpiStep]};
    }
    state.pollingRate = profile.PollingRate();
    static constexpr std::uint8_t kLight[] = {0, 1, 2, 4};
    static constexpr std::uint8_t kBreath[] = {0x10, 0x20, 0x40};
    const bool breathing = profile.BreathMode() != 0;
    // Breathing sets 4 whatever LightLevel says, and the flag adds 8: breathing with flag 1 gives
    // 12, no breathing at light level 3 with flag 0 gives 4.
    state.lightCode = static_cast<std::uint8_t>((breathing ? 4 : kLight[profile.LightLevel()]) |
                                                (profile.LightFlag() != 0 ? 8 : 0));
    state.breathCode = breathing ? kBreath[profile.BreathSpeed()] : 0;
    state.currentLevel = profile.SelectedLevel();
    return state;
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::uint8_t Byte(int low, int high) { return static_cast<std::uint8_t>(Pick(low, high)); }

  // A fixed seed makes the 300 rounds draw the same profiles on every run.
  std::mt19937 random_{20261216};
};

TEST_F(RoundTrip, mouse_holds_what_random_profiles_say) {
  SimReceiver& receiver = AddReceiver();
  Start();
  for (int round = 0; round < 300; ++round) {
    // current cycles through every slot, so each slot's download path is exercised.
    current = round % kProfileCount;
    const ProfileRecord profile = RandomProfile();
    profiles[static_cast<std::size_t>(current)] = profile;
    link->DownloadProfile(true);
    ASSERT_TRUE(link->LastDownload().complete) << "round " << round;
    // Waiting kRestoreDelayMs lets a raised rate be restored before the compare, so pollingRate
    // can match the profile.
    clock.Advance(kRestoreDelayMs);  // a raised 125 Hz comes back meanwhile
    ASSERT_EQ(receiver.Firmware().State(), Expected(profile)) << "round " << round;
  }
  EXPECT_EQ(receiver.Firmware().RejectedCount(), 0u);
}

}  // namespace
}  // namespace qv::test
