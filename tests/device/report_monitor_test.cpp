/*
 * Checks that ReportMonitor attaches to the first HID receiver with the given ids and turns each
 * of its reports into a DeviceReport for the report callback. After an unplug it moves to the next
 * matching receiver, and it never writes to any device. One test drives two identical receivers
 * and compares the described callbacks in order.
 */
#include "device/report_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_hid_controller.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

TEST(ReportMonitor, reports_of_the_receiver_reach_the_callback_and_nothing_is_written) {
  VirtualClock clock;
  SimHidController hid(clock);
  SimReceiverOptions options;
  options.vendorId = 0x3A5C;
  options.productId = 0x0217;
  SimReceiver& first = hid.AddReceiver(options);
  SimReceiver& second = hid.AddReceiver(options);
  std::vector<std::string> lines;
  // The callbacks append descriptions to lines, so the final comparison checks both content and
  // order.
  ReportMonitor monitor(
      hid, {0x3A5C, 0x0217},
      {.report = [&](const DeviceReport& r) { lines.push_back(DescribeDeviceReport(r)); },
       .connected = [&](const HidDevice& d) { lines.push_back("connected " + d.Path()); },
       .unplugged = [&] { lines.push_back("unplugged"); }});
  monitor.Start();
  clock.RunPending();
  first.SendDpiLevel(3);
  first.SendBattery(187);
  first.SendRestoreTrigger();
  first.SendReport(5, std::vector<std::uint8_t>{0x53, 0, 0, 0, 0});
  first.SendReport(5, std::vector<std::uint8_t>{0x99, 0, 0, 0, 0});
  // Four bytes after the id, one fewer than the other reports, so nothing reaches the callback for
  // it.
  first.SendReport(5, std::vector<std::uint8_t>{0x76, 1, 0, 0});  // short: dropped
  second.SendDpiLevel(4);                                         // not the one in use
  // The reports reach the callback as the clock advances, before the unplug.
  clock.Advance(5);
  first.Unplug();
  clock.RunPending();
  second.SendBattery(12);
  clock.Advance(5);

  // Only the first receiver's reports appear until the unplug; 0x53 is described as an
  // acknowledgement and 0x99 as a plain report; then the second receiver connects and its battery
  // report comes through.
  EXPECT_EQ(lines, (std::vector<std::string>{"connected sim:receiver0/collection1", "dpi level 3",
                                             "battery 187", "restore trigger",
                                             "acknowledgement 0x53", "report 0x99", "unplugged",
                                             "connected sim:receiver1/collection1", "battery 12"}));
  EXPECT_TRUE(first.Written().empty());
  EXPECT_TRUE(second.Written().empty());
}

}  // namespace
}  // namespace qv::test
