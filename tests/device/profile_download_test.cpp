/*
 * Drives a simulated receiver through profile downloads and checks three things: the exact command
 * lines written, the time taken on the virtual clock, and the state the simulated firmware ends
 * with. Each test adds a receiver and calls Start, which already runs one download on arrival. It
 * may then change profiles, current or busy and call DownloadProfile again. The cases cover a
 * polling rate that goes out raised and is later restored by timer, trigger report, unplug or
 * SendPendingRestore; a mouse that stops answering; a bad slot; and out-of-range profile values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link_fixture.h"
#include "profiles/action_templates.h"

namespace qv::test {
namespace {

using Download = LinkFixture;

// The 15 lines one download of the untouched default profile writes, in order, each as seven
// space-separated hex bytes; tests index into downloads by position, so index 13 is the line
// carrying the polling rate and lighting.
const std::vector<std::string> kDefaultDownload = {
    "05 53 00 ff a5 b5 00", "05 53 01 ff a5 b6 00", "05 53 02 ff a5 b7 00",
    "05 53 03 ff a5 b8 00", "05 53 04 ff a5 b9 00", "05 53 05 00 00 00 00",
    "05 53 06 00 00 00 00",                                                  // buttons
    "05 b2 00 00 09 00 04", "05 b2 01 00 00 09 00", "05 b2 02 09 00 00 01",  // green, blue, red
    "05 b2 03 00 09 00 04", "05 b2 04 00 00 09 00", "05 b2 05 09 00 00 01",  // repeated
    "05 31 04 0c 10 00 00",                                                  // 500 Hz, breathing
    "05 b2 01 00 00 09 00",                                                  // selected level
};

// With nothing raised, the download finishes complete and no restore is left pending.
TEST_F(Download, default_profile_goes_out_byte_for_byte) {
  SimReceiver& receiver = AddReceiver();
  Start();
  EXPECT_EQ(Written(receiver), kDefaultDownload);
  EXPECT_TRUE(link->LastDownload().complete);
  EXPECT_FALSE(link->RestorePending());
  // 5 single actions and 2 built-ins with their pauses, the plain pause, 8 more commands.
  EXPECT_EQ(clock.NowMs(), 100 + 7 * 101 + 100 + 8 * 1);
}

TEST_F(Download, apply_settles_settings_before_the_first_command) {
  SimReceiver& receiver = AddReceiver();
  Start();
  // Clearing the calls left by Start's own download means only this apply's host calls are
  // compared.
  host.calls.clear();
  current = 2;
  busy = false;
  // The expected order shows the keyboard stopped and the UI disabled before the active slot is
  // set and profiles saved, with enable-ui always last.
  link->DownloadProfile(true);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"stop-keyboard", "disable-ui", "set-active 2",
                                      "pointer-settings", "save-profiles", "enable-ui"}));
  EXPECT_FALSE(busy);
  // 30 lines are the 15 from Start plus 15 from this apply, so the apply writes a full download.
  EXPECT_EQ(receiver.Written().size(), 30u);
}

// Setting button 2 to the Copy template replaces its single 05 53 line with three 05 51 lines and
// one 05 52 line at positions 2 through 5; the ASSERT guards those indexes.
TEST_F(Download, sequence_action_goes_as_chunks_then_commit) {
  profiles[0].SetAction(2, FindActionTemplate("Copy")->block);
  SimReceiver& receiver = AddReceiver();
  Start();
  const auto lines = Written(receiver);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6),
            (std::vector<std::string>{"05 51 00 02 04 5e 03", "05 51 04 00 00 00 00",
                                      "05 51 08 3a 30 30 3a", "05 52 80 00 00 00 00"}));
  const MouseButtonState& copy = receiver.Firmware().State().buttons[2];
  EXPECT_EQ(copy.kind, MouseButtonState::Kind::Sequence);
  EXPECT_EQ(copy.events,
            (std::vector<MouseKeyEvent>{{true, 58}, {true, 48}, {false, 48}, {false, 58}}));
}

TEST_F(Download, lighting_change_at_125_hz_goes_at_250_and_is_restored_after_15_s) {
  profiles[0].SetPollingRate(1);
  SimReceiver& receiver = AddReceiver();
  Start();
  EXPECT_EQ(Written(receiver)[13], "05 31 02 0c 10 00 00");
  EXPECT_TRUE(link->RestorePending());
  receiver.ClearWritten();

  clock.Advance(14999);
  EXPECT_TRUE(receiver.Written().empty());
  clock.Advance(1);
  EXPECT_EQ(Written(receiver), (std::vector<std::string>{"05 31 01 0c 10 00 00"}));
  EXPECT_EQ(receiver.Firmware().State().pollingRate, 1);
  EXPECT_FALSE(link->RestorePending());

  // Nothing changed since: the next apply sends 125 Hz at once.
  receiver.ClearWritten();
  link->DownloadProfile(true);
  // The firmware already holds rate 1 after the restore, so this apply sends 01 directly and sets
  // no new restore.
  EXPECT_EQ(Written(receiver)[13], "05 31 01 0c 10 00 00");
  EXPECT_FALSE(link->RestorePending());
}

// The trigger arrives at +5001 ms and the restore goes 100 ms after it: nothing at +5100, the line
// at +5101, long before 15000.
TEST_F(Download, restore_trigger_report_brings_the_restore_forward) {
  profiles[0].SetPollingRate(1);
  SimReceiver& receiver = AddReceiver();
  Start();
  receiver.ClearWritten();
  clock.Advance(5000);
  receiver.SendRestoreTrigger();  // arrives 1 ms later
  clock.Advance(100);
  EXPECT_TRUE(receiver.Written().empty());
  clock.Advance(1);
  EXPECT_EQ(Written(receiver), (std::vector<std::string>{"05 31 01 0c 10 00 00"}));

  // Without a pending restore the report does nothing.
  receiver.ClearWritten();
  receiver.SendRestoreTrigger();
  // This 20000 ms advance crosses the download's original 15000 ms mark, so the empty result also
  // shows the first timer no longer fires.
  clock.Advance(20000);
  EXPECT_TRUE(receiver.Written().empty());
}

// Unplug clears the pending restore, and the replug's download sets it again. SendPendingRestore
// writes at once without moving the clock and clears the flag, so the second call writes nothing.
TEST_F(Download, unplug_drops_a_pending_restore_and_shutdown_sends_it_at_once) {
  profiles[0].SetPollingRate(1);
  SimReceiver& receiver = AddReceiver();
  Start();
  receiver.Unplug();
  clock.RunPending();
  EXPECT_FALSE(link->RestorePending());

  receiver.PlugIn();
  clock.RunPending();
  ASSERT_TRUE(link->RestorePending());  // the arrival counts the lighting as changed
  receiver.ClearWritten();
  const std::int64_t start = clock.NowMs();
  link->SendPendingRestore();
  EXPECT_EQ(clock.NowMs(), start);
  EXPECT_EQ(Written(receiver), (std::vector<std::string>{"05 31 01 0c 10 00 00"}));
  EXPECT_FALSE(link->RestorePending());
  link->SendPendingRestore();  // nothing pending any more
  EXPECT_EQ(receiver.Written().size(), 1u);
}

// The unanswered first command costs the 3000 ms timeout plus the 100 ms pause, and nothing
// further is written. The UI is still re-enabled and save-profiles still runs once, since the
// calls were cleared at 130.
TEST_F(Download, silent_mouse_stops_the_download_at_the_first_command) {
  SimReceiver& receiver = AddReceiver();
  Start();
  receiver.ClearWritten();
  receiver.SetAnswering(false);
  host.calls.clear();
  const std::int64_t start = clock.NowMs();
  link->DownloadProfile(true);
  EXPECT_EQ(Written(receiver), (std::vector<std::string>{"05 53 00 ff a5 b5 00"}));
  EXPECT_EQ(clock.NowMs() - start, 3000 + 100);  // the timeout, then the plain pause
  const DownloadOutcome& outcome = link->LastDownload();
  EXPECT_FALSE(outcome.complete);
  ASSERT_TRUE(outcome.failedCommand.has_value());
  EXPECT_EQ(outcome.failedCommand->Command(), 0x53);
  EXPECT_EQ(outcome.failure, CommandResult::NoAcknowledgement);
  EXPECT_EQ(host.calls.back(), "enable-ui");
  EXPECT_EQ(host.Count("save-profiles"), 1);
  // The partly filled image is kept: only the selected level and light bytes were set.
  EXPECT_EQ(link->LastSentLight(), link->CurrentLight());
}

TEST_F(Download, dpi_report_during_a_download_does_not_touch_the_profile) {
  SimReceiver& receiver = AddReceiver();
  Start();
  // The DPI report is scheduled 50 ms into the download; the link records it in lastDpi, but the
  // profile keeps its selected level 1.
  clock.At(50, [&] { receiver.SendDpiLevel(2); });
  link->DownloadProfile(true);
  EXPECT_EQ(lastDpi, 2);
  EXPECT_EQ(profiles[0].SelectedLevel(), 1);
  EXPECT_FALSE(busy);
}

TEST_F(Download, slot_outside_the_table_sends_nothing) {
  SimReceiver& receiver = AddReceiver();
  Start();
  receiver.ClearWritten();
  // Slot 7 is outside the profile table, so the download and both single-item senders refuse and
  // write nothing.
  current = 7;
  link->DownloadProfile(false);
  EXPECT_TRUE(receiver.Written().empty());
  EXPECT_FALSE(link->LastDownload().complete);
  EXPECT_TRUE(host.uiEnabled);
  EXPECT_FALSE(link->SendButtonAction(0));
  EXPECT_FALSE(link->SendLevelColour(0));
}

TEST_F(Download, values_only_a_file_can_hold_are_sent_within_range) {
  ProfileRecord& profile = profiles[0];
  ActionBlock many;
  // AppendEvent reports success for each of the 40 events, alternating key index 4 pressed and 200
  // released; SetEventCount then claims 90.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(many.AppendEvent(static_cast<std::uint8_t>(i % 2 ? 200 : 4), i % 2 == 0));
  many.SetEventCount(90);
  profile.SetAction(0, many);
  ActionBlock badCode;
  badCode.SetCode(177);
  profile.SetAction(1, badCode);
  profile.SetSelectedLevel(7);
  DpiLevel level = profile.Level(1);
  level.dpiStep = 40;
  level.paletteIndex = 99;
  level.customColor = 0x00FFFFFF;
  profile.SetLevel(1, level);
  // Every field above is beyond what the firmware takes: 90 claimed events, code 177, level 7,
  // step 40, palette 99, speed 9. The download must still complete with no rejected command.
  profile.SetBreathSpeed(9);

  SimReceiver& receiver = AddReceiver();
  Start();
  EXPECT_TRUE(link->LastDownload().complete);
  EXPECT_EQ(receiver.Firmware().RejectedCount(), 0u);
  const MouseState& mouse = receiver.Firmware().State();
  // Only the 40 stored events go out, not the claimed 90.
  ASSERT_EQ(mouse.buttons[0].events.size(), 40u);
  EXPECT_EQ(mouse.buttons[0].events[0], (MouseKeyEvent{true, 33}));  // D
  EXPECT_EQ(mouse.buttons[0].events[1], (MouseKeyEvent{false, 0}));  // unknown key
  EXPECT_EQ(mouse.buttons[1], (MouseButtonState{MouseButtonState::Kind::Single, 0, {}}));
  EXPECT_EQ(mouse.levels[1], (MouseLevelState{4, 4, 9, 5}));  // own colour, highest step
  EXPECT_EQ(mouse.currentLevel, 1);                           // 7 is level 1
  EXPECT_EQ(mouse.breathCode, 0x40);
  EXPECT_EQ(link->CurrentLight().U8(LightBlock::kSelectedLevel), 1);
}

}  // namespace
}  // namespace qv::test
