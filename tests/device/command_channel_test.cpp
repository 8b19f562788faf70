/*
 * Drives DeviceLink's command channel against the simulated receiver on the virtual clock. The
 * tests cover how a sent command waits for its acknowledgement and what ends that wait early, and
 * how battery and DPI-level input reports update the link, the host and the profile fields. They
 * also cover which reports are dropped by length, report id or device. Every test starts from
 * Channel::SetUp with a ready receiver whose earlier writes are cleared.
 */
#include <gtest/gtest.h>

#include "link_fixture.h"

namespace qv::test {
namespace {

// A link with its receiver taken and the arrival's download done.
class Channel : public LinkFixture {
 protected:
  // An ASSERT failure here ends the test before its body. ClearWritten drops the reports of the
  // arrival's download, so Written lists only what the test itself sent.
  void SetUp() override {
    receiver = &AddReceiver();
    Start();
    ASSERT_TRUE(link->ReceiverReady());
    receiver->ClearWritten();
  }
  // Sends a 0x76 report of the given length and id and lets it arrive.
  void Report(std::vector<std::uint8_t> data, std::uint8_t reportId = 5) {
    receiver->SendReport(reportId, data);
    clock.Advance(1);
  }
  SimReceiver* receiver = nullptr;
};

// 0xB2 serves as an ordinary command: the action table below shows it returns after the 1 ms
// receiver latency with no pause.
constexpr std::uint8_t kLevelColour = 0xB2;

TEST_F(Channel, unanswered_command_fails_after_exactly_3000_ms) {
  receiver->SetAnswering(false);
  const std::int64_t start = clock.NowMs();
  EXPECT_EQ(Send(kLevelColour, {0, 1, 2, 3, 4}), CommandResult::NoAcknowledgement);
  // The wait ends on the virtual clock at exactly 3000 ms, and the single written report shows the
  // command was not repeated.
  EXPECT_EQ(clock.NowMs() - start, 3000);
  EXPECT_EQ(Written(*receiver), (std::vector<std::string>{"05 b2 00 01 02 03 04"}));
}

TEST_F(Channel, other_reports_during_the_wait_do_not_acknowledge) {
  receiver->SetLatencyMs(500);
  clock.At(10, [&] { receiver->SendBattery(200); });
  clock.At(20, [&] { receiver->SendReport(5, std::vector<std::uint8_t>{0xB2, 0, 0, 0, 0, 0}); });
  const std::int64_t start = clock.NowMs();
  // Neither the battery report at 10 ms nor the 0xB2 report at 20 ms ends the wait; only the
  // receiver's own answer at 500 ms does.
  EXPECT_EQ(Send(kLevelColour), CommandResult::Acknowledged);
  EXPECT_EQ(clock.NowMs() - start, 500);
}

TEST_F(Channel, battery_reports_set_the_level_and_an_unplug_forgets_it) {
  // With 0..200 mapped onto 300..400 centivolts, raw 100 places at 50 percent and 350, and raw 201
  // falls outside and changes nothing.
  link->SetBatteryConstants({.validMin = 0, .validMax = 200, .minVol = 300, .maxVol = 400});
  EXPECT_FALSE(link->Battery().has_value());
  receiver->SendBattery(201);  // outside the range: ignored
  clock.Advance(5);
  EXPECT_EQ(host.Count("battery-changed"), 0);
  receiver->SendBattery(100);
  clock.Advance(5);
  ASSERT_TRUE(link->Battery().has_value());
  EXPECT_EQ(*link->Battery(), (BatteryReading{.percent = 50, .centiVolts = 350}));
  EXPECT_EQ(host.Count("battery-changed"), 1);
  receiver->Unplug();
  clock.Advance(5);
  EXPECT_FALSE(link->Battery().has_value());
  EXPECT_EQ(host.Count("battery-changed"), 2);
}

TEST_F(Channel, late_acknowledgement_only_clears_the_pending_flag) {
  receiver->SetLatencyMs(3500);
  EXPECT_EQ(Send(kLevelColour), CommandResult::NoAcknowledgement);
  EXPECT_TRUE(link->AckPending());
  // The answer scheduled at 3500 ms arrives 500 ms after the 3000 ms timeout, so the flag holds
  // through 499 ms and clears on the last millisecond.
  clock.Advance(499);
  EXPECT_TRUE(link->AckPending());
  clock.Advance(1);
  EXPECT_FALSE(link->AckPending());
}

TEST_F(Channel, only_action_commands_pause_100_ms_after_their_acknowledgement) {
  const std::uint8_t check1 = CheckByteFor(1);
  const struct {
    std::uint8_t command;
    CommandParams params;
    std::int64_t elapsed;
  } cases[] = {
      {0x31, {4, 0x0C, 0x10, 0, 0}, 1},
      {0xB2, {1, 0, 0, 9, 0}, 1},
      {0x53, {0, 0xFF, CheckByteFor(0xFF), 0xB5, 0}, 101},
      {0x51, {0, 3, 1, check1}, 1},
      {0x51, {4, 0, 0, 0, 0}, 1},
      {0x51, {8, 31, 0, 0, 0}, 1},
      {0x52, {0x80, 0, 0, 0, 0}, 101},
  };
  for (const auto& c : cases) {
    const std::int64_t start = clock.NowMs();
    // Only 0x53 and 0x52 add 100 ms to the 1 ms latency. The check bytes come from CheckByteFor,
    // so the simulated firmware rejects none.
    EXPECT_EQ(Send(c.command, c.params), CommandResult::Acknowledged) << int{c.command};
    EXPECT_EQ(clock.NowMs() - start, c.elapsed) << int{c.command};
  }
  EXPECT_EQ(receiver->Firmware().RejectedCount(), 0u);
}

TEST_F(Channel, unplug_during_the_wait_ends_it_at_once) {
  receiver->SetLatencyMs(1000);
  clock.At(200, [&] { receiver->Unplug(); });
  const std::int64_t start = clock.NowMs();
  EXPECT_EQ(Send(kLevelColour), CommandResult::ReceiverGone);
  EXPECT_EQ(clock.NowMs() - start, 200);
  clock.RunPending();  // the unplug event itself
  // RunPending delivers the unplug that already ended the wait. The next send returns NoReceiver,
  // and the written count stays at the one report of the first send.
  EXPECT_FALSE(host.trayConnected);
  // Without a receiver nothing is written at all.
  EXPECT_EQ(Send(kLevelColour), CommandResult::NoReceiver);
  EXPECT_EQ(receiver->Written().size(), 1u);
}

TEST_F(Channel, write_faults_fail_without_waiting) {
  receiver->SetWriteFails(true);
  EXPECT_EQ(Send(kLevelColour), CommandResult::WriteFailed);
  receiver->SetWriteFails(false);
  receiver->SetShortWrites(true);
  const std::int64_t start = clock.NowMs();
  EXPECT_EQ(Send(kLevelColour), CommandResult::ShortWrite);
  // Write faults return without advancing the clock, and SendDeviceCommand reports the short write
  // as false.
  EXPECT_EQ(clock.NowMs(), start);
  EXPECT_FALSE(link->SendDeviceCommand(kLevelColour, {}));
}

TEST_F(Channel, terminating_application_writes_but_does_not_wait) {
  clock.Terminate();
  const std::int64_t start = clock.NowMs();
  EXPECT_EQ(Send(0x31, {1, 0, 0, 0, 0}), CommandResult::Terminating);
  EXPECT_EQ(clock.NowMs(), start);
  EXPECT_EQ(Written(*receiver), (std::vector<std::string>{"05 31 01 00 00 00 00"}));
  clock.ResetTerminating();
}

TEST_F(Channel, dpi_level_report_is_recorded_and_updates_the_active_profile) {
  // In these rows, level 6 and 255 leave lastDpi as it was, and a report matching lastDpi saves
  // nothing. A busy table still records and saves the level but leaves profile 0 at 1, and a
  // refresh comes only when the current slot is the active one and its level changed.
  const struct {
    const char* what;
    int lastBefore;
    bool busy;
    int active, current;
    std::uint8_t level;
    int lastAfter;
    bool saved;
    std::uint8_t selectedAfter;  // of the active profile, which starts at 1
    bool refreshed;
  } cases[] = {
      {"new level", -1, false, 0, 0, 2, 2, true, 2, true},
      {"other slot shown", -1, false, 0, 3, 4, 4, true, 4, false},
      {"level 6", -1, false, 0, 0, 6, -1, false, 1, false},
      {"level 255", 3, false, 0, 0, 255, 3, false, 1, false},
      {"same as last reported", 2, false, 0, 0, 2, 2, false, 1, false},
      {"profiles busy", -1, true, 0, 0, 0, 0, true, 1, false},
      {"already selected", -1, false, 0, 0, 1, 1, true, 1, false},
      {"active slot outside the table", -1, false, 9, 9, 2, 2, true, 1, false},
  };
  for (const auto& c : cases) {
    ResetProfiles(profiles, kAllSlots);
    lastDpi = c.lastBefore;
    busy = c.busy;
    active = c.active;
    current = c.current;
    // Advancing twice the follow interval lets any save or refresh delayed by the previous case
    // run before calls are cleared, so each row counts only its own.
    clock.Advance(2 * DeviceLink::kDpiFollowMs);  // the previous case's level has settled
    host.calls.clear();
    Report({0x76, c.level, 0, 0, 0});
    EXPECT_EQ(lastDpi, c.lastAfter) << c.what;
    EXPECT_EQ(host.Count("save-dpi " + std::to_string(c.lastAfter)), c.saved ? 1 : 0) << c.what;
    EXPECT_EQ(profiles[0].SelectedLevel(), c.selectedAfter) << c.what;
    EXPECT_EQ(host.Count("refresh-dpi"), c.refreshed ? 1 : 0) << c.what;
  }
}

// A flood of level changes is followed in memory at once, but written and shown at most once
// per interval: the first at once, the last one after the flood.
TEST_F(Channel, dpi_level_flood_is_saved_and_shown_at_intervals_ending_with_the_last) {
  ResetProfiles(profiles, -1);
  lastDpi = -1;
  active = current = 0;
  host.calls.clear();
  constexpr int kReports = 1000;  // one a millisecond
  for (int i = 0; i < kReports; ++i) {
    Report({0x76, static_cast<std::uint8_t>(i % 6), 0, 0, 0});
    ASSERT_EQ(lastDpi, i % 6);
  }
  // 999 % 6 is 3, so the flood ends on level 3.
  const int last = (kReports - 1) % 6;
  EXPECT_EQ(profiles[0].SelectedLevel(), last);
  clock.Advance(2 * DeviceLink::kDpiFollowMs);
  int saves = 0;
  int refreshes = 0;
  for (const std::string& call : host.calls) {
    saves += call.rfind("save-dpi ", 0) == 0 ? 1 : 0;
    refreshes += call == "refresh-dpi" ? 1 : 0;
  }
  // The bound allows one save per interval over the 1000 ms of reports, plus the first one sent at
  // once and the trailing one after the flood.
  const int most = kReports / DeviceLink::kDpiFollowMs + 2;
  EXPECT_GE(saves, 2);
  EXPECT_LE(saves, most);
  EXPECT_GE(refreshes, 2);
  EXPECT_LE(refreshes, most);
  std::string lastSave;
  for (const std::string& call : host.calls) {
    if (call.rfind("save-dpi ", 0) == 0) lastSave = call;
  }
  EXPECT_EQ(lastSave, "save-dpi " + std::to_string(last));
  EXPECT_EQ(host.calls.back(), "refresh-dpi");
}

TEST_F(Channel, reports_of_other_length_id_or_device_are_dropped) {
  receiver->SetLatencyMs(50);
  clock.At(10, [&] { receiver->SendReport(5, std::vector<std::uint8_t>{0xB2, 0, 0, 0}); });
  clock.At(20, [&] { receiver->SendReport(4, std::vector<std::uint8_t>{0xB2, 0, 0, 0, 0}); });
  const std::int64_t start = clock.NowMs();
  EXPECT_EQ(Send(kLevelColour), CommandResult::Acknowledged);
  EXPECT_EQ(clock.NowMs() - start, 50);  // the short and the foreign report did not end it

  Report({0x76, 2, 0, 0});
  Report({0x76, 2, 0, 0, 0, 0});
  // Only five data bytes under report id 5 count: four or six bytes, or id 6, leave lastDpi at -1.
  Report({0x76, 2, 0, 0, 0}, 6);
  EXPECT_EQ(lastDpi, -1);

  SimReceiver& stranger = AddReceiver();  // arrives, but is not the receiver in use
  clock.RunPending();
  const std::uint8_t level[] = {0x76, 2, 0, 0, 0};
  // Data from the stranger's command device is ignored, while the same bytes through the link's
  // own receiver set level 2.
  link->HidCtrlDeviceData(*stranger.CommandDevice(), 5, level);
  EXPECT_EQ(lastDpi, -1);
  link->HidCtrlDeviceData(*link->Receiver(), 5, level);
  EXPECT_EQ(lastDpi, 2);
}

TEST_F(Channel, battery_report_only_tells_the_host_of_its_level) {
  auto expected = host.calls;
  const ProfileTable profilesBefore = profiles;
  for (const std::uint8_t raw : {0, 1, 128, 255}) Report({0x75, raw, 0, 0, 0});
  expected.push_back("battery-changed");  // 0 shows at once; 1, 128 disagree; 255 is invalid
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(profiles, profilesBefore);
  EXPECT_EQ(lastDpi, -1);
}

}  // namespace
}  // namespace qv::test
