// The receiver's command interface told from what Windows reports of each HID interface, and
// the controller on a system without the receiver.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/settings.h"
#include "hid/receiver_match.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_hid_controller.h"
#include "platform/win32/win32_hid_records.h"
#include "protocol/device_protocol.h"

namespace qv::win32 {
namespace {

constexpr ReceiverIds kIds{kDefaultReceiverVid, kDefaultReceiverPid};

HIDD_ATTRIBUTES Attributes(USHORT vendor, USHORT product) {
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof(attributes);
  attributes.VendorID = vendor;
  attributes.ProductID = product;
  attributes.VersionNumber = 0x0100;
  return attributes;
}

HIDP_CAPS Caps(USHORT page, USHORT usage, USHORT inputLength, USHORT outputLength) {
  HIDP_CAPS caps{};
  caps.UsagePage = page;
  caps.Usage = usage;
  caps.InputReportByteLength = inputLength;
  caps.OutputReportByteLength = outputLength;
  return caps;
}

HIDP_VALUE_CAPS ValueCap(UCHAR reportId, bool ranged) {
  HIDP_VALUE_CAPS cap{};
  cap.ReportID = reportId;
  cap.UsagePage = kCommandUsagePage;
  cap.IsRange = ranged ? TRUE : FALSE;
  if (ranged) {
    cap.Range.UsageMin = 1;
    cap.Range.UsageMax = 5;
  } else {
    cap.NotRange.Usage = 1;
  }
  return cap;
}

struct MatchCase {
  const char* name;
  HIDD_ATTRIBUTES attributes;
  HIDP_CAPS caps;
  std::vector<HIDP_VALUE_CAPS> input;
  std::vector<HIDP_VALUE_CAPS> output;
  bool capsRead;
  bool matches;
};

const HIDP_CAPS kCommandCaps =
    Caps(kCommandUsagePage, kCommandUsage, kCommandInputReportLength, kCommandOutputReportLength);
const HIDD_ATTRIBUTES kReceiver = Attributes(kDefaultReceiverVid, kDefaultReceiverPid);

TEST(Win32Hid, match_commandInterfaceToldFromEveryOtherRecord) {
  const std::vector<MatchCase> cases = {
      {"command interface",
       kReceiver,
       kCommandCaps,
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       true},
      {"ranged value caps",
       kReceiver,
       kCommandCaps,
       {ValueCap(5, true)},
       {ValueCap(5, true)},
       true,
       true},
      {"report id among others",
       kReceiver,
       kCommandCaps,
       {ValueCap(3, false), ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       true},
      {"other vendor",
       Attributes(kDefaultReceiverVid + 1, kDefaultReceiverPid),
       kCommandCaps,
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       false},
      {"other product",
       Attributes(kDefaultReceiverVid, kDefaultReceiverPid + 1),
       kCommandCaps,
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       false},
      {"mouse collection",
       kReceiver,
       Caps(0x01, 0x02, kCommandInputReportLength, 0),
       {ValueCap(5, false)},
       {},
       true,
       false},
      {"other usage page",
       kReceiver,
       Caps(0xFF00, kCommandUsage, kCommandInputReportLength, kCommandOutputReportLength),
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       false},
      {"other usage",
       kReceiver,
       Caps(kCommandUsagePage, 0x0001, kCommandInputReportLength, kCommandOutputReportLength),
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       false},
      {"longer input report",
       kReceiver,
       Caps(kCommandUsagePage, kCommandUsage, kCommandInputReportLength + 1,
            kCommandOutputReportLength),
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       false},
      {"shorter output report",
       kReceiver,
       Caps(kCommandUsagePage, kCommandUsage, kCommandInputReportLength,
            kCommandOutputReportLength - 1),
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       true,
       false},
      {"report id only in input",
       kReceiver,
       kCommandCaps,
       {ValueCap(5, false)},
       {ValueCap(4, false)},
       true,
       false},
      {"report id only in output",
       kReceiver,
       kCommandCaps,
       {ValueCap(4, false)},
       {ValueCap(5, false)},
       true,
       false},
      {"no value caps", kReceiver, kCommandCaps, {}, {}, true, false},
      {"caps unreadable",
       kReceiver,
       kCommandCaps,
       {ValueCap(5, false)},
       {ValueCap(5, false)},
       false,
       false},
  };
  for (const MatchCase& row : cases) {
    HidCollectionRecord record;
    record.path = L"\\\\?\\hid#test";
    record.attributes = AttributesFromWindows(row.attributes);
    if (row.capsRead) {
      record.caps = CapsFromWindows(row.caps);
      record.inputValueCaps = ValueCapsFromWindows(row.input);
      record.outputValueCaps = ValueCapsFromWindows(row.output);
    }
    RecordHidDevice device(std::move(record));
    EXPECT_EQ(MatchesReceiver(&device, kIds), row.matches) << row.name;
    device.SetPluggedIn(false);
    EXPECT_FALSE(MatchesReceiver(&device, kIds)) << row.name << ", unplugged";
  }
}

TEST(Win32Hid, records_keepWhatWindowsReports) {
  const HidAttributes attributes = AttributesFromWindows(Attributes(0x1234, 0xABCD));
  EXPECT_EQ(attributes.vendorId, 0x1234);
  EXPECT_EQ(attributes.productId, 0xABCD);
  EXPECT_EQ(attributes.versionNumber, 0x0100);
  const HidCaps caps = CapsFromWindows(Caps(0xF1F2, 0x0003, 6, 7));
  EXPECT_EQ(caps.usagePage, 0xF1F2);
  EXPECT_EQ(caps.usage, 0x0003);
  EXPECT_EQ(caps.inputReportByteLength, 6);
  EXPECT_EQ(caps.outputReportByteLength, 7);
  const std::array windows = {ValueCap(5, false), ValueCap(7, true)};
  const auto values = ValueCapsFromWindows(windows);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].reportId, 5);
  EXPECT_EQ(values[0].usage, 1);
  EXPECT_EQ(values[1].reportId, 7);
  EXPECT_EQ(values[1].usage, 1);  // the range's first usage
  EXPECT_EQ(values[1].usagePage, kCommandUsagePage);
}

std::uint64_t ProcessCpuMs() {
  FILETIME created{}, exited{}, kernel{}, user{};
  EXPECT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user));
  const auto ms = [](FILETIME time) {
    return ((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
  };
  return ms(kernel) + ms(user);
}

// No receiver is plugged in here: the controller starts, finds no receiver and then sleeps
// until the system reports a device.
TEST(Win32Hid, controller_withoutReceiverFindsNoneAndWaitsIdle) {
  Win32EventLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto controller = Win32HidController::Create(loop);
  ASSERT_NE(controller, nullptr);
  int receivers = 0;
  controller->Enumerate([&](HidDevice& device) {
    receivers += MatchesReceiver(&device, kIds) ? 1 : 0;
    return true;
  });
  EXPECT_EQ(receivers, 0);
  EXPECT_EQ(controller->CheckOutByCallback(
                [](HidDevice& device) { return MatchesReceiver(&device, kIds); }),
            nullptr);

  const std::uint64_t cpuBefore = ProcessCpuMs();
  const std::int64_t until = loop.NowMs() + 2000;
  auto timer = loop.CreateTimer();
  bool fired = false;
  timer->SetHandler([&] {
    timer->Stop();
    fired = true;
  });
  timer->SetInterval(static_cast<int>(until - loop.NowMs()));
  timer->Start();
  ASSERT_TRUE(loop.WaitUntil([&] { return fired; }));
  // A busy loop would spend most of the two seconds; a sleeping one next to nothing.
  EXPECT_LT(ProcessCpuMs() - cpuBefore, 300u);
}

}  // namespace
}  // namespace qv::win32
