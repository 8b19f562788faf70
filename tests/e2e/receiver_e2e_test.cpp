// End to end: qv217r-ctl finds, uses and loses receivers through the hidraw adapter, against
// the virtual receiver's FUSE nodes. Each test is one user's story.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/device_link.h"
#include "e2e_harness.h"
#include "mouse_state_json.h"
#include "platform/sim/firmware_model.h"
#include "profiles/profile_files.h"
#include "profiles/profile_record.h"
#include "support/needs.h"

namespace qv::e2e {
namespace {

constexpr auto kHangLimit = std::chrono::seconds(20);

class ReceiverE2e : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingPrerequisite(); !missing.empty()) {
      QV_NEEDS(missing);
    }
  }

  void StartReceiver(const std::vector<std::string>& options) {
    std::string error;
    ASSERT_TRUE(bench_.Start(options, error)) << error;
  }

  // The reports that writing a slot sends, as qv217r-ctl plans them.
  std::vector<std::vector<std::uint8_t>> Plan(int slot) const {
    const CtlResult plan = bench_.Ctl({"plan", "--slot", std::to_string(slot)});
    EXPECT_EQ(plan.exitCode, 0) << plan.err;
    std::vector<std::vector<std::uint8_t>> reports;
    std::istringstream lines(plan.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream bytes(line);
      std::vector<std::uint8_t> report;
      for (unsigned value = 0; bytes >> std::hex >> value;) {
        report.push_back(static_cast<std::uint8_t>(value));
      }
      reports.push_back(report);
    }
    return reports;
  }

  // What the mouse holds after taking the planned reports of a slot.
  std::string ExpectedMouse(int slot) const {
    FirmwareModel firmware(kCheckByteGuard);
    for (const auto& report : Plan(slot)) {
      if (report.size() != 1 + kFirmwareCommandSize) continue;
      (void)firmware.Take(std::span<const std::uint8_t, kFirmwareCommandSize>(
          report.data() + 1, kFirmwareCommandSize));
    }
    return vr::MouseStateJson(firmware.State());
  }

  // Gives a slot a profile of its own: level 4 selected, so the mouse ends on level 4.
  void MakeSlotDistinct(int slot) const {
    const auto file = bench_.Dir() / "distinct.pro";
    const std::string slotText = std::to_string(slot);
    ASSERT_EQ(bench_.Ctl({"profile", "export", "--slot", slotText, file.string()}).exitCode, 0);
    ProfileFileRead read = ReadProfileFile(file);
    ASSERT_TRUE(read.record);
    read.record->SetSelectedLevel(4);
    ASSERT_TRUE(WriteProfileFile(file, *read.record));
    ASSERT_EQ(bench_.Ctl({"profile", "import", file.string(), "--slot", slotText}).exitCode, 0);
  }

  // Holds the mouse's answers back once the link is busy with node n, so that the next
  // command waits for an acknowledgement that will not come; returns when it does.
  void StallAfter(int node, long commands) const {
    ASSERT_TRUE(bench_.WaitForNumber(node, "commandsTaken", commands));
    ASSERT_EQ(bench_.Send("answer " + std::to_string(node) + " off"), "ok");
    const long taken = bench_.StateNumber(node, "commandsTaken");
    ASSERT_TRUE(bench_.WaitForNumber(node, "commandsTaken", taken + 1));
  }

  Bench bench_;
};

TEST_F(ReceiverE2e, apply_slot_leaves_the_virtual_mouse_holding_that_profile) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--receivers", "1"}));
  ASSERT_NO_FATAL_FAILURE(MakeSlotDistinct(3));
  const std::string expected = ExpectedMouse(3);
  ASSERT_NE(expected, ExpectedMouse(1)) << "slot 3 must differ from slot 1 for this test";
  ASSERT_NE(expected.find("\"currentLevel\":4"), std::string::npos);

  const CtlResult apply = bench_.Ctl({"apply", "--slot", "3"});
  EXPECT_EQ(apply.exitCode, 0) << apply.err;
  EXPECT_EQ(bench_.MouseJson(0), expected);
  EXPECT_EQ(bench_.StateNumber(0, "rejected"), 0);
}

TEST_F(ReceiverE2e, unplug_during_download_ends_it_at_once_with_a_failure) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--receivers", "1"}));
  // The profile goes to the mouse once, with the receiver's arrival; the unplug comes in the
  // middle of that write, while a command waits for its acknowledgement.
  auto apply = bench_.StartCtl({"apply", "--slot", "1"}, "apply");
  ASSERT_TRUE(apply);
  ASSERT_NO_FATAL_FAILURE(StallAfter(0, 3));
  ASSERT_EQ(bench_.Send("unplug 0"), "ok");

  const auto exitCode = apply->Wait(kHangLimit);
  ASSERT_TRUE(exitCode) << "qv217r-ctl apply hung after the unplug";
  EXPECT_EQ(*exitCode, 1);
  // Not the 3000 ms timeout: the wait ended because the receiver went away.
  EXPECT_NE(apply->Err().find(CommandResultText(CommandResult::ReceiverGone)), std::string::npos)
      << apply->Err();
}

TEST_F(ReceiverE2e, second_receiver_is_taken_when_the_first_is_unplugged) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--receivers", "2"}));
  const std::string expected = ExpectedMouse(1);
  auto apply = bench_.StartCtl({"apply", "--slot", "1"}, "apply");
  ASSERT_TRUE(apply);
  ASSERT_NO_FATAL_FAILURE(StallAfter(0, 3));
  EXPECT_EQ(bench_.StateNumber(1, "written"), 0) << "only the first receiver is used";
  ASSERT_EQ(bench_.Send("unplug 0"), "ok");

  const auto exitCode = apply->Wait(kHangLimit);
  ASSERT_TRUE(exitCode) << "qv217r-ctl apply hung after the unplug";
  EXPECT_EQ(*exitCode, 0) << apply->Err();
  EXPECT_EQ(bench_.MouseJson(1), expected);
}

TEST_F(ReceiverE2e, node_without_command_interface_is_ignored) {
  // hidraw0: the receiver's ids, a mouse collection only; hidraw1: the receiver.
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--plain-node", "--receivers", "1"}));
  const CtlResult apply = bench_.Ctl({"apply", "--slot", "1"});
  EXPECT_EQ(apply.exitCode, 0) << apply.err;
  EXPECT_EQ(bench_.MouseJson(1), ExpectedMouse(1));

  ASSERT_EQ(bench_.Send("unplug 1"), "ok");
  const CtlResult alone = bench_.Ctl({"apply", "--slot", "1"});
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_NE(alone.err.find("no receiver"), std::string::npos) << alone.err;
  EXPECT_EQ(bench_.StateNumber(0, "written"), 0) << "nothing is ever written to the plain node";
}

TEST_F(ReceiverE2e, watch_follows_the_mouse_reports_across_an_unplug) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--receivers", "1"}));
  auto watch = bench_.StartCtl({"watch"}, "watch");
  ASSERT_TRUE(watch);
  ASSERT_TRUE(watch->WaitForErr("listening to")) << watch->Err();
  ASSERT_EQ(bench_.Send("dpi 0 3"), "ok");
  ASSERT_EQ(bench_.Send("battery 0 200"), "ok");
  ASSERT_EQ(bench_.Send("battery 0 250"), "ok");
  ASSERT_EQ(bench_.Send("restore 0"), "ok");
  ASSERT_TRUE(watch->WaitForOut("restore trigger")) << watch->Out();
  EXPECT_EQ(watch->Out(),
            "dpi level 3\nbattery 200 (about 80 %, 3.96 V)\n"
            "battery 250 (outside the valid range: no level)\nrestore trigger\n");

  ASSERT_EQ(bench_.Send("unplug 0"), "ok");
  ASSERT_TRUE(watch->WaitForErr("receiver unplugged")) << watch->Err();
  ASSERT_EQ(bench_.Send("plug 0"), "ok");
  ASSERT_TRUE(watch->WaitForErr("receiver unplugged; waiting for 3A5C:0217\nlistening to"))
      << watch->Err();
  ASSERT_EQ(bench_.Send("dpi 0 5"), "ok");
  EXPECT_TRUE(watch->WaitForOut("dpi level 5")) << watch->Out();
}

TEST_F(ReceiverE2e, list_shows_each_interface_with_its_firmware_version) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--receivers", "2", "--version", "1A03"}));
  const CtlResult list = bench_.Ctl({"list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const std::string dev = (bench_.Dir() / "dev").string();
  EXPECT_NE(list.out.find(dev + "/hidraw0#1  3A5C:0217  firmware 1A.03  command interface"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find(dev + "/hidraw1#1  3A5C:0217  firmware 1A.04  command interface"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find(dev + "/hidraw0#0  3A5C:0217  firmware 1A.03  other interface"),
            std::string::npos)
      << list.out;
}

}  // namespace
// Alone, status opens the receiver and prints its first battery reading. The mouse reports
// every 100 ms here, so the reading comes whenever the tool has taken the node.
TEST_F(ReceiverE2e, status_alone_reads_the_receiver_and_its_battery) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver({"--receivers", "1", "--version", "1A03"}));
  auto status = bench_.StartCtl({"status", "--json", "--wait", "20"}, "status");
  ASSERT_TRUE(status);
  std::atomic<bool> done{false};
  std::thread mouse([&] {
    while (!done) {
      (void)bench_.Send("battery 0 124");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const bool printed = status->WaitForOut("}");
  done = true;
  mouse.join();
  ASSERT_TRUE(printed) << status->Err();
  EXPECT_EQ(status->Wait(std::chrono::seconds(5)), 0);
  EXPECT_EQ(status->Out(),
            "{\"connected\": true, \"firmware\": \"1A.03\", \"activeProfile\": 1, "
            "\"heldProfile\": null, \"batteryPercent\": 50, \"batteryVolts\": 3.59}\n");
}

}  // namespace qv::e2e
