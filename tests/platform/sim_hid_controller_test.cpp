/*
 * Drives SimHidController on a virtual clock. Each added receiver shows up as two collections, a
 * mouse (usage page 0x01) and a command interface (0xF1F2). Arrivals, replies and reports are only
 * delivered when the clock runs its pending work or advances. Recorder turns every listener call
 * into a string, so the tests compare whole event sequences. Reports reach the listener only
 * through a command interface that has been checked out. A lent device stays with the controller
 * after unplug until it is checked in.
 */
#include "platform/sim/sim_hid_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/virtual_clock.h"

namespace qv {
namespace {

// Logs each listener call as a string. On unplug it checks a lent device back in, which is what
// lets a later check-out after re-plugging succeed.
class Recorder final : public HidControllerListener {
 public:
  void OnArrival(HidDevice& device) override { events.push_back("arrival " + device.Path()); }
  void OnDeviceUnplug(HidDevice& device) override {
    events.push_back("unplug " + device.Path());
    if (device.CheckedOut()) controller->CheckIn(&device);
  }
  void OnDeviceData(HidDevice& device, std::uint8_t reportId,
                    std::span<const std::uint8_t> data) override {
    events.push_back("data " + device.Path() + " id " + std::to_string(reportId) + " byte0 " +
                     std::to_string(data.empty() ? -1 : data[0]) + " size " +
                     std::to_string(data.size()));
  }
  HidController* controller = nullptr;
  std::vector<std::string> events;
};

class SimController : public ::testing::Test {
 protected:
  // The latency of 7 ms set here is what the acknowledgement test advances the clock against.
  SimController() {
    recorder.controller = &hid;
    hid.SetListener(&recorder);
    options.vendorId = 0x1111;
    options.productId = 0x2222;
    options.versionNumber = 0x0203;
    options.guard = 0x5A;
    options.latencyMs = 7;
  }
  // Checks out the first device whose usage page is 0xF1F2. It gives null when that device is
  // already lent or check-out is made to fail.
  HidDevice* CheckOutCommand() {
    return hid.CheckOutByCallback([](HidDevice& d) { return d.Caps()->usagePage == 0xF1F2; });
  }
  test::VirtualClock clock;
  // Members initialise in declaration order, so `clock` exists before `hid` takes it.
  SimHidController hid{clock};
  Recorder recorder;
  SimReceiverOptions options;
};

TEST_F(SimController, receiver_shows_its_mouse_and_command_interface) {
  hid.AddReceiver(options);
  // The arrivals are not reported by AddReceiver itself; they wait for the clock's pending work.
  clock.RunPending();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"arrival sim:receiver0/collection0",
                                                       "arrival sim:receiver0/collection1"}));
  std::vector<HidCaps> caps;
  hid.Enumerate([&](HidDevice& device) {
    caps.push_back(*device.Caps());
    EXPECT_EQ(device.Attributes().versionNumber, 0x0203);
    return true;
  });
  ASSERT_EQ(caps.size(), 2u);
  EXPECT_EQ(caps[0].usagePage, 0x01);
  EXPECT_EQ(caps[1].usagePage, 0xF1F2);
  // The 7-byte command below matches the output length. A reply carries 5 data bytes after its
  // report id, one fewer than the input length of 6.
  EXPECT_EQ(caps[1].inputReportByteLength, 6);
  EXPECT_EQ(caps[1].outputReportByteLength, 7);
}

TEST_F(SimController, command_is_acknowledged_after_the_latency) {
  SimReceiver& receiver = hid.AddReceiver(options);
  clock.RunPending();
  HidDevice* device = CheckOutCommand();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(CheckOutCommand(), nullptr);  // lent out only once
  recorder.events.clear();

  const std::uint8_t command[] = {5, 0x31, 4, 0x0C, 0x10, 0, 0};
  EXPECT_EQ(device->Write(command), std::optional<std::size_t>(7));
  // At 6 ms the reply is still due. The one more millisecond reaches the 7 ms latency and delivers
  // it, with byte0 49 equal to the command's second byte 0x31.
  clock.Advance(6);
  EXPECT_TRUE(recorder.events.empty());
  clock.Advance(1);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"data sim:receiver0/collection1 id 5 byte0 49 size 5"}));
  EXPECT_EQ(receiver.Firmware().State().pollingRate, 4);

  // A receiver that stops answering still accepts the write, but nothing is added within 100 ms.
  receiver.SetAnswering(false);
  EXPECT_TRUE(device->Write(command).has_value());
  clock.Advance(100);
  EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(SimController, unplug_reports_removal_and_keeps_a_lent_device_until_check_in) {
  SimReceiver& receiver = hid.AddReceiver(options);
  clock.RunPending();
  HidDevice* device = CheckOutCommand();
  ASSERT_NE(device, nullptr);
  recorder.events.clear();
  // The queued battery report never appears, because unplugging drops it. Writes to the lent
  // device fail from then on.
  receiver.SendBattery(90);  // queued, then dropped with the receiver
  receiver.Unplug();
  EXPECT_FALSE(device->PluggedIn());
  const std::uint8_t command[] = {5, 0x31, 4, 0, 0, 0, 0};
  EXPECT_FALSE(device->Write(command).has_value());
  clock.Advance(50);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"unplug sim:receiver0/collection0",
                                                       "unplug sim:receiver0/collection1"}));
  int listed = 0;
  // The lent device is no longer listed even though it has not been checked in yet.
  hid.Enumerate([&](HidDevice&) { return ++listed, true; });
  EXPECT_EQ(listed, 0);

  receiver.PlugIn();
  clock.RunPending();
  // Re-plugging adds two more arrivals to the two unplugs, and the command interface can be lent
  // again.
  EXPECT_EQ(recorder.events.size(), 4u);
  EXPECT_NE(CheckOutCommand(), nullptr);
}

TEST_F(SimController, reports_reach_only_a_checked_out_command_interface) {
  SimReceiver& receiver = hid.AddReceiver(options);
  clock.RunPending();
  recorder.events.clear();
  // With no command interface checked out, this report is not delivered at all.
  receiver.SendDpiLevel(3);
  clock.Advance(10);
  EXPECT_TRUE(recorder.events.empty());

  ASSERT_NE(CheckOutCommand(), nullptr);
  receiver.SendReport(7, std::vector<std::uint8_t>{1, 2, 3});
  receiver.SendRestoreTrigger();
  clock.Advance(10);
  // Both reports arrive in the order sent: the raw report with id 7, then the restore trigger as
  // id 5.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"data sim:receiver0/collection1 id 7 byte0 1 size 3",
                                      "data sim:receiver0/collection1 id 5 byte0 98 size 5"}));
}

TEST_F(SimController, enumeration_stops_when_asked_and_check_out_can_fail) {
  // Two receivers give four collections. The callback returns false on its third call, so
  // enumeration stops at 3.
  hid.AddReceiver(options);
  hid.AddReceiver(options);
  clock.RunPending();
  int seen = 0;
  hid.Enumerate([&](HidDevice&) { return ++seen < 3; });
  EXPECT_EQ(seen, 3);
  hid.SetCheckOutFails(true);
  EXPECT_EQ(CheckOutCommand(), nullptr);
}

}  // namespace
}  // namespace qv
