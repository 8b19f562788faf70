/*
 * Checks how DeviceLink picks a receiver among HID devices by vendor and product ids and by report
 * descriptor. It also checks what the link tells the host when a receiver arrives or goes, and
 * when it downloads. Tests add SimReceivers, call Start, unplug or plug devices, and run the
 * clock's pending events so arrival and removal handling happens. A full download writes 15 lines,
 * so sizes of 15 and 30 mean one and two downloads.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link_fixture.h"

namespace qv::test {
namespace {

using Discovery = LinkFixture;

// Returns calls.size() for a call that is absent, so an absent call orders after every present one
// in the EXPECT_LT checks.
std::ptrdiff_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) - calls.begin();
}

TEST_F(Discovery, receiver_present_at_start_is_downloaded_before_window_opens) {
  SimReceiver& receiver = AddReceiver();
  Start();
  ASSERT_TRUE(link->ReceiverReady());
  EXPECT_EQ(link->Receiver(), receiver.CommandDevice());
  EXPECT_EQ(receiver.Written().size(), 15u);
  EXPECT_TRUE(host.trayConnected);
  EXPECT_TRUE(host.configEnabled);
  EXPECT_EQ(host.firmware, "1.05");
  // The download (ending with the interface enabled again) comes before the window shows.
  EXPECT_LT(IndexOf(host.calls, "enable-ui"), IndexOf(host.calls, "show-window show refresh"));
  EXPECT_LT(IndexOf(host.calls, "tray-connected"), IndexOf(host.calls, "show-window show refresh"));
  // Once the arrival has shown the window, ShowOnFirstArrival reads false.
  EXPECT_FALSE(link->ShowOnFirstArrival());
}

TEST_F(Discovery, unplug_hides_and_replug_downloads_without_reopening) {
  SimReceiver& receiver = AddReceiver();
  Start();
  receiver.Unplug();
  clock.RunPending();
  EXPECT_FALSE(link->ReceiverReady());
  EXPECT_EQ(link->Receiver(), nullptr);
  EXPECT_FALSE(host.trayConnected);
  EXPECT_FALSE(host.configEnabled);
  EXPECT_FALSE(host.windowVisible);
  EXPECT_EQ(host.Count("close-window"), 1);

  // Clearing firmware shows the replug reads it again; 30 lines mean exactly one more download,
  // and the last call keeps the window hidden.
  host.firmware.clear();
  receiver.PlugIn();
  clock.RunPending();
  EXPECT_TRUE(link->ReceiverReady());
  EXPECT_EQ(receiver.Written().size(), 30u);
  EXPECT_TRUE(host.trayConnected);
  EXPECT_EQ(host.firmware, "1.05");
  EXPECT_EQ(host.calls.back(), "show-window hidden refresh");
}

TEST_F(Discovery, unplug_of_another_device_changes_nothing) {
  SimReceiver& receiver = AddReceiver();
  // Same vendor id but product 0x0001, so unplugging it must not touch the link's receiver.
  SimReceiver& other = AddReceiver(kVid, 0x0001);
  Start();
  other.Unplug();
  clock.RunPending();
  EXPECT_TRUE(link->ReceiverReady());
  EXPECT_EQ(link->Receiver(), receiver.CommandDevice());
  EXPECT_EQ(host.Count("close-window"), 0);
}

TEST_F(Discovery, second_receiver_waits_until_the_first_is_unplugged) {
  SimReceiver& first = AddReceiver();
  SimReceiver& second = AddReceiver();
  Start();
  EXPECT_EQ(link->Receiver(), first.CommandDevice());
  // The link holds only one receiver; the second gets nothing until the first is gone, then gets
  // one full download.
  EXPECT_TRUE(second.Written().empty());

  first.Unplug();
  clock.RunPending();
  EXPECT_EQ(link->Receiver(), second.CommandDevice());
  EXPECT_EQ(second.Written().size(), 15u);
}

TEST_F(Discovery, configured_ids_choose_the_receiver) {
  SimReceiver& standard = AddReceiver();
  SimReceiver& other = AddReceiver(0x1234, 0x5678);
  // Ids given to Start override the fixture's defaults, so the standard receiver is never written
  // to.
  Start({0x1234, 0x5678});
  EXPECT_EQ(link->Receiver(), other.CommandDevice());
  EXPECT_TRUE(standard.Written().empty());
}

TEST_F(Discovery, device_with_receiver_ids_but_other_caps_is_ignored) {
  using Bytes = std::vector<std::uint8_t>;
  // Builds a report descriptor from fixed bytes plus the five parameters. Each case below changes
  // one thing relative to command(5, 5, 5, 6, 8), as its name says.
  const auto command = [](std::uint8_t inId, std::uint8_t outId, std::uint8_t inCount,
                          std::uint8_t outCount, std::uint8_t outSize) {
    return Bytes{0x06, 0xF2,  0xF1, 0x0A, 0xF2, 0xF1,    0xA1, 0x01,                  //
                 0x85, inId,  0x09, 0x01, 0x75, 0x08,    0x95, inCount,  0x81, 0x02,  //
                 0x85, outId, 0x09, 0x02, 0x75, outSize, 0x95, outCount, 0x91, 0x02, 0xC0};
  };
  const Bytes receiverDescriptor = SimReceiverDescriptor();
  // The receiver's own descriptor, cut after its first 66 bytes.
  const Bytes mouseOnly(receiverDescriptor.begin(), receiverDescriptor.begin() + 66);
  const struct {
    const char* what;
    Bytes descriptor;
  } cases[] = {
      {"mouse only", mouseOnly},
      {"other usage page",
       [&] {
         Bytes b = command(5, 5, 5, 6, 8);
         b[1] = 0x00;
         return b;
       }()},
      {"other usage",
       [&] {
         Bytes b = command(5, 5, 5, 6, 8);
         b[4] = 0x00;
         return b;
       }()},
      {"input length 7", command(5, 5, 6, 6, 8)},
      {"output length 8", command(5, 5, 5, 7, 8)},
      {"report id 6", command(6, 6, 5, 6, 8)},
      {"output of another id", command(5, 4, 5, 6, 8)},
      // Forty-eight 1-bit outputs: the length is right but there is no output value.
      {"no output value", command(5, 5, 5, 48, 1)},
  };
  // Each case gets its own controller, quiet host and DeviceLink, set ready and enumerated, so the
  // fixture's link and earlier cases can't affect it; none may become ready or write.
  for (const auto& c : cases) {
    SimHidController controller(clock);
    SimReceiverOptions options = Options();
    options.reportDescriptor = c.descriptor;
    SimReceiver& receiver = controller.AddReceiver(options);
    FakeDeviceHost quiet;
    DeviceLink probe(clock, controller, quiet, state, {kVid, kPid});
    probe.SetAppReady(true);
    probe.Enumerate();
    clock.RunPending();
    EXPECT_FALSE(probe.ReceiverReady()) << c.what;
    EXPECT_TRUE(receiver.Written().empty()) << c.what;
  }
}

// A failed check out leaves the link unready with the tray disconnected. After it succeeds again,
// only a new arrival (unplug then plug in) brings the receiver and one download.
TEST_F(Discovery, failed_check_out_is_retried_at_the_next_arrival) {
  hid.SetCheckOutFails(true);
  SimReceiver& receiver = AddReceiver();
  Start();
  EXPECT_FALSE(link->ReceiverReady());
  EXPECT_FALSE(host.trayConnected);

  hid.SetCheckOutFails(false);
  receiver.Unplug();
  receiver.PlugIn();
  clock.RunPending();
  EXPECT_TRUE(link->ReceiverReady());
  EXPECT_EQ(receiver.Written().size(), 15u);
}

TEST_F(Discovery, nothing_happens_before_the_application_is_ready) {
  SimReceiver& receiver = AddReceiver();
  link = std::make_unique<DeviceLink>(clock, hid, host, state, ReceiverIds{kVid, kPid});
  // SetAppReady is never called here, so enumeration and the arrival events must take no receiver.
  link->Enumerate();
  clock.RunPending();  // the arrival events run too
  EXPECT_FALSE(link->ReceiverReady());
  EXPECT_TRUE(receiver.Written().empty());
}

TEST_F(Discovery, receiver_plugged_in_later_arrives_through_the_event) {
  // Start with no receiver; the one added afterwards is picked up through the pending arrival
  // event, downloaded once, and the window shown.
  Start();
  EXPECT_FALSE(host.trayConnected);
  SimReceiver& receiver = AddReceiver();
  clock.RunPending();
  EXPECT_TRUE(link->ReceiverReady());
  EXPECT_EQ(receiver.Written().size(), 15u);
  EXPECT_TRUE(host.windowVisible);
}

}  // namespace
}  // namespace qv::test
