// The receiver's command interface told from what Windows reports of each HID interface, and
// the controller over recorded answers of the HID stack: enumeration, matching, reads, writes,
// hot-plug; and on the system's own stack, idle.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cwctype>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "hid/receiver_match.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_hid_controller.h"
#include "platform/win32/win32_hid_records.h"
#include "protocol/device_protocol.h"
#include "recorded_hid_stack.h"

namespace qv::win32 {
namespace {

// Tests how the receiver's command interface is told apart from the other HID interfaces, and how
// Win32HidController behaves over a recorded HID stack. The first tests build Windows structures
// by hand, turn them into records with the FromWindows conversions, and ask MatchesReceiver about
// a RecordHidDevice built from them. The fixture tests start a controller over a
// RecordedHidSystem, attach a Recorder as its listener, and run the Win32EventLoop with WaitFor
// and Settle until the expected arrivals, unplugs and reports come in. Write tests hold the
// system's answer and release it from a timer or another thread while the loop keeps running. One
// test runs on the system's own stack and measures the process's CPU time.
constexpr ReceiverIds kIds{kDefaultReceiverVid, kDefaultReceiverPid};

// Builds attributes as hid.dll fills them, with Size set to the structure's size. Every record
// made here reports version 0x0100, which records_keepWhatWindowsReports reads back.
HIDD_ATTRIBUTES Attributes(USHORT vendor, USHORT product) {
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof(attributes);
  attributes.VendorID = vendor;
  attributes.ProductID = product;
  attributes.VersionNumber = 0x0100;
  return attributes;
}

// Sets only the usage page, the usage and the two report lengths; every other field of the caps
// stays zero.
HIDP_CAPS Caps(USHORT page, USHORT usage, USHORT inputLength, USHORT outputLength) {
  HIDP_CAPS caps{};
  caps.UsagePage = page;
  caps.Usage = usage;
  caps.InputReportByteLength = inputLength;
  caps.OutputReportByteLength = outputLength;
  return caps;
}

// Builds a value cap on the command usage page for the given report id. A ranged cap spans usages
// 1 to 5 and a plain one names usage 1, so after conversion both report usage 1 (see
// records_keepWhatWindowsReports).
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

// One row: what Windows reports for a collection and whether MatchesReceiver must accept it while
// plugged in. A capsRead of false leaves caps and value caps unconverted, as when the preparsed
// data cannot be read.
struct MatchCase {
  const char* name;
  HIDD_ATTRIBUTES attributes;
  HIDP_CAPS caps;
  std::vector<HIDP_VALUE_CAPS> input;
  std::vector<HIDP_VALUE_CAPS> output;
  bool capsRead;
  bool matches;
};

// The command collection exactly; each row that must not match changes the attributes, one of
// these four values, or the value caps.
const HIDP_CAPS kCommandCaps =
    Caps(kCommandUsagePage, kCommandUsage, kCommandInputReportLength, kCommandOutputReportLength);
const HIDD_ATTRIBUTES kReceiver = Attributes(kDefaultReceiverVid, kDefaultReceiverPid);

// The matching rows show that report id 5 may sit in a ranged cap or beside other ids. The rows
// that do not match show that it must appear in both the input and the output value caps, and that
// the lengths must equal the command lengths exactly, with neither longer nor shorter accepted.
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
  // Each row is asked twice: once plugged in, against its expected answer, then after
  // SetPluggedIn(false), when no record may match, however well it fits.
  for (const MatchCase& row : cases) {
    HidCollectionRecord record;
    // Every row has the same path, so only the attributes and caps decide the answer.
    record.path = L"\\\\?\\hid#test";
    record.attributes = AttributesFromWindows(row.attributes);
    // With unread caps the record keeps the caps and value caps it was constructed with.
    if (row.capsRead) {
      record.caps = CapsFromWindows(row.caps);
      record.inputValueCaps = ValueCapsFromWindows(row.input);
      record.outputValueCaps = ValueCapsFromWindows(row.output);
    }
    RecordHidDevice device(std::move(record));
    // row.name is streamed so a failure names its row.
    EXPECT_EQ(MatchesReceiver(&device, kIds), row.matches) << row.name;
    device.SetPluggedIn(false);
    EXPECT_FALSE(MatchesReceiver(&device, kIds)) << row.name << ", unplugged";
  }
}

// Each conversion keeps the numbers unchanged, including a usage page above 0x8000 and the version
// number.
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
  // std::array deduces two HIDP_VALUE_CAPS; ValueCapsFromWindows is called on this array as well
  // as on the vectors above.
  const std::array windows = {ValueCap(5, false), ValueCap(7, true)};
  const auto values = ValueCapsFromWindows(windows);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].reportId, 5);
  EXPECT_EQ(values[0].usage, 1);
  EXPECT_EQ(values[1].reportId, 7);
  EXPECT_EQ(values[1].usage, 1);  // the range's first usage
  EXPECT_EQ(values[1].usagePage, kCommandUsagePage);
}

// Adds the kernel and user time of the whole process. FILETIME counts 100-nanosecond units, so
// dividing by 10000 gives milliseconds. For example, 25,000,000 units become 2500 ms. If
// GetProcessTimes fails, the expectation records it and the zeroed times give 0.
std::uint64_t ProcessCpuMs() {
  FILETIME created{}, exited{}, kernel{}, user{};
  EXPECT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user));
  const auto ms = [](FILETIME time) {
    // Joins the high and low 32-bit halves into one 64-bit count before scaling.
    return ((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
  };
  return ms(kernel) + ms(user);
}

// On the system's own stack the controller starts watching and then sleeps until the system
// reports a device: nothing polls.
TEST(Win32Hid, controller_onTheSystemStackWaitsIdle) {
  // Create without a stack argument puts the controller on the system's own HID stack.
  Win32EventLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto controller = Win32HidController::Create(loop);
  ASSERT_NE(controller, nullptr) << "the device notifications were refused";

  // CPU time is read after the controller is created, so its setup is not counted against the idle
  // wait.
  const std::uint64_t cpuBefore = ProcessCpuMs();
  // The deadline is fixed first and the interval is taken from it, so the timer fires about two
  // seconds after this line.
  const std::int64_t until = loop.NowMs() + 2000;
  auto timer = loop.CreateTimer();
  bool fired = false;
  // The handler stops the timer so it fires once, then sets the flag that ends WaitUntil.
  timer->SetHandler([&] {
    timer->Stop();
    fired = true;
  });
  timer->SetInterval(static_cast<int>(until - loop.NowMs()));
  timer->Start();
  // The loop runs, and sleeps if it is idle, until the handler has fired.
  ASSERT_TRUE(loop.WaitUntil([&] { return fired; }));
  // A busy loop would spend most of the two seconds; a sleeping one next to nothing.
  EXPECT_LT(ProcessCpuMs() - cpuBefore, 300u);
}

using test::Answers;
using test::Bytes;
using test::RecordedHidSystem;
using test::RecordedInterface;

// Paths as SetupAPI spells them: the receiver's mouse and command collections are interfaces
// of their own.
const std::wstring kKeyboard =
    L"\\\\?\\hid#vid_1a2b&pid_0c31&mi_00#7&2a3f&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::wstring kReceiverMouse =
    L"\\\\?\\hid#vid_3a5c&pid_0217&mi_00#8&11b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::wstring kReceiverCommand =
    L"\\\\?\\hid#vid_3a5c&pid_0217&mi_01#8&22c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// kSilent is recorded with no answers at all, so enumeration must leave it out.
const std::wstring kSilent =
    L"\\\\?\\hid#vid_1234&pid_5678#9&33d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::wstring kNoCaps =
    L"\\\\?\\hid#vid_3a5c&pid_0217&mi_02#8&44e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Answers takes vendor, product, usage page, usage, input length, output length and then report
// ids. A keyboard of another vendor on the generic desktop page never matches.
RecordedInterface Keyboard() {
  return {kKeyboard, Answers(0x1A2B, 0x0C31, 0x01, 0x06, 9, 2)};
}
// The receiver's own ids, but a mouse usage with output length 0, like the "mouse collection" row.
// It is the second, never checked-out device in the read and write tests.
RecordedInterface ReceiverMouse() {
  return {kReceiverMouse,
          Answers(kDefaultReceiverVid, kDefaultReceiverPid, 0x01, 0x02, 8, 0, {kDeviceReportId})};
}
// With opens false the interface cannot be opened, which
// checkOut_failsWhenTheInterfaceIsHeldElsewhere uses for an interface held elsewhere.
RecordedInterface ReceiverCommand(bool opens = true) {
  return {kReceiverCommand,
          Answers(kDefaultReceiverVid, kDefaultReceiverPid, kCommandUsagePage, kCommandUsage,
                  kCommandInputReportLength, kCommandOutputReportLength, {kDeviceReportId}),
          opens};
}
// The receiver's command interface as hid.dll answers it when its preparsed data cannot be read.
RecordedInterface ReceiverCommandWithoutCaps() {
  // Starts from the command interface and gives the copy its own path, so it is listed as a
  // separate interface.
  RecordedInterface record = ReceiverCommand();
  record.path = kNoCaps;
  // Only the caps are dropped; the attributes still carry the receiver's ids, yet it must not
  // match.
  record.answers->caps.reset();
  return record;
}

// Narrows each wchar_t to a char, which keeps the text only for ASCII. The result is compared with
// HidDevice::Path().
std::string Utf8(const std::wstring& path) {
  return std::string(path.begin(), path.end());  // the recorded paths are ASCII
}

// Records every listener call in arrival order. threads runs parallel to reports, so a test can
// check the thread of each delivery. onUnplug lets a test act inside the unplug callback, for
// example to check the device in.
struct Recorder final : HidControllerListener {
  void OnArrival(HidDevice& device) override { arrivals.push_back(device.Path()); }
  void OnDeviceUnplug(HidDevice& device) override {
    unplugs.push_back(device.Path());
    if (onUnplug) onUnplug(device);
  }
  void OnDeviceData(HidDevice& device, std::uint8_t reportId,
                    std::span<const std::uint8_t> data) override {
    // Puts the report id back in front of the data, so a delivery compares equal to the bytes that
    // were fed.
    Bytes report{reportId};
    report.insert(report.end(), data.begin(), data.end());
    reports.push_back({device.Path(), report});
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> arrivals;
  std::vector<std::string> unplugs;
  std::vector<std::pair<std::string, Bytes>> reports;
  std::vector<std::thread::id> threads;
  std::function<void(HidDevice&)> onUnplug;
};

// controller_ is declared last, so it is destroyed first, before the recorder it reports to, the
// recorded system it reads, and the loop it was created on.
class Win32HidControllerTest : public testing::Test {
 protected:
  // Each test calls Start first. It replaces the recorded system, creates the controller on the
  // recorded stack, checks that the controller subscribed to device notifications, and only then
  // attaches the recorder.
  void Start(std::vector<RecordedInterface> present) {
    system_ = RecordedHidSystem(std::move(present));
    controller_ = Win32HidController::Create(loop_, system_.MakeStack());
    ASSERT_NE(controller_, nullptr);
    ASSERT_TRUE(system_.Watching());
    controller_->SetListener(&recorder_);
  }

  // Runs the loop until done holds; false after five seconds.
  bool WaitFor(const std::function<bool()>& done) {
    // A five-second timer stops itself. Once it is no longer Running, the wait ends, and the final
    // done() tells a timeout from success.
    auto deadline = loop_.CreateTimer();
    deadline->SetInterval(5000);
    deadline->SetHandler([&] { deadline->Stop(); });
    deadline->Start();
    return loop_.WaitUntil([&] { return done() || !deadline->Running(); }) && done();
  }

  // Lets the loop run what is posted so far.
  void Settle() {
    // A task posted now runs after the work posted before it, so once it has run, earlier
    // deliveries have reached the recorder.
    bool done = false;
    loop_.Post([&] { done = true; });
    ASSERT_TRUE(loop_.WaitUntil([&] { return done; }));
  }

  std::vector<std::string> ListedPaths() {
    std::vector<std::string> paths;
    // Returning true goes on to the next device; the mouse search in the write test returns false
    // to stop.
    controller_->Enumerate([&](HidDevice& device) {
      paths.push_back(device.Path());
      return true;
    });
    return paths;
  }

  // Returns the first device the callback accepts, now checked out. It returns null when none
  // matches, when the match is already lent out, or when it cannot be opened.
  HidDevice* CheckOutReceiver() {
    return controller_->CheckOutByCallback(
        [](HidDevice& device) { return MatchesReceiver(&device, kIds); });
  }

  Win32EventLoop loop_;
  RecordedHidSystem system_;
  Recorder recorder_;
  std::unique_ptr<Win32HidController> controller_;
};

TEST_F(Win32HidControllerTest, enumerate_listsEveryAnsweringInterfaceAndOneReceiverMatches) {
  // Five interfaces are recorded, but the silent one answers nothing, so four are listed, and the
  // one without caps is listed but does not match.
  Start({Keyboard(),
         ReceiverMouse(),
         {kSilent, std::nullopt},
         ReceiverCommand(),
         ReceiverCommandWithoutCaps()});
  EXPECT_EQ(ListedPaths(), (std::vector<std::string>{Utf8(kKeyboard), Utf8(kReceiverMouse),
                                                     Utf8(kReceiverCommand), Utf8(kNoCaps)}))
      << "in SetupAPI's order, without the interface that tells nothing";

  int receivers = 0;
  controller_->Enumerate([&](HidDevice& device) {
    receivers += MatchesReceiver(&device, kIds) ? 1 : 0;
    return true;
  });
  EXPECT_EQ(receivers, 1) << "only the command interface with readable caps";

  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->Path(), Utf8(kReceiverCommand));
  EXPECT_TRUE(receiver->CheckedOut());
  // The recorded answers carry version 0x0105, which reaches the device's attributes.
  EXPECT_EQ(receiver->Attributes().versionNumber, 0x0105);
  // Checking out opens one channel; listing and matching opened none.
  EXPECT_EQ(system_.OpenChannels(), 1);
  EXPECT_EQ(CheckOutReceiver(), nullptr) << "it is lent out once";

  controller_->CheckIn(receiver);
  EXPECT_EQ(system_.OpenChannels(), 0) << "checked in, the interface is closed";
  // The same pointer comes back: the controller keeps the device object across a check-in.
  EXPECT_EQ(CheckOutReceiver(), receiver) << "and can be checked out again";
}

TEST_F(Win32HidControllerTest, checkOut_failsWhenTheInterfaceIsHeldElsewhere) {
  // The command interface is recorded as refusing to open.
  Start({Keyboard(), ReceiverCommand(false)});
  EXPECT_EQ(CheckOutReceiver(), nullptr);
  // A failed check-out leaves no channel open, and no device is marked as checked out.
  EXPECT_EQ(system_.OpenChannels(), 0);
  controller_->Enumerate([](HidDevice& device) {
    EXPECT_FALSE(device.CheckedOut()) << device.Path();
    return true;
  });
}

TEST_F(Win32HidControllerTest, reads_reachTheCheckedOutDeviceInOrderOnTheLoopThread) {
  Start({ReceiverMouse(), ReceiverCommand()});
  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);
  // Each report begins with its report id byte, which Recorder puts back in front.
  const std::vector<Bytes> fed = {
      {0x05, 0x76, 0x02, 0, 0, 0}, {0x05, 0x75, 0x80, 0, 0, 0}, {0x05, 0xB2, 0, 0, 0, 0}};
  for (const Bytes& report : fed) system_.Feed(kReceiverCommand, report);
  system_.Feed(kReceiverMouse, {0x05, 1, 2, 3, 4, 5, 6, 7});  // not checked out: never read
  // Waits for the three reports. Settle then lets any later delivery, such as the mouse's report,
  // run, so the size check would catch a fourth.
  ASSERT_TRUE(WaitFor([&] { return recorder_.reports.size() >= fed.size(); }));
  Settle();
  ASSERT_EQ(recorder_.reports.size(), fed.size());
  for (std::size_t i = 0; i < fed.size(); ++i) {
    EXPECT_EQ(recorder_.reports[i].first, Utf8(kReceiverCommand)) << i;
    EXPECT_EQ(recorder_.reports[i].second, fed[i]) << i << ": report id apart, then the data";
    // The test thread runs the loop, so each delivery must come on it.
    EXPECT_EQ(recorder_.threads[i], std::this_thread::get_id()) << i;
  }

  controller_->CheckIn(receiver);
  // Fed after the check-in, this report must never reach the listener.
  system_.Feed(kReceiverCommand, fed[0]);
  Settle();
  EXPECT_EQ(recorder_.reports.size(), fed.size()) << "nothing is read after the check-in";
}

TEST_F(Win32HidControllerTest, writes_goOutAtTheCollectionsReportLength) {
  Start({ReceiverMouse(), ReceiverCommand()});
  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);
  // Seven bytes, the collection's output report length, as the padded row shows.
  const Bytes whole = {kDeviceReportId, 0x31, 4, 0x0C, 0x10, 0, 0};
  struct WriteCase {
    const char* name;
    Bytes report;
    // Outer optional unset means the system takes the whole report. A set inner value means the
    // system wrote that many bytes, and an empty inner value means the system failed.
    std::optional<std::optional<std::size_t>> answer;  // unset: the system writes it all
    std::optional<std::size_t> result;
    std::optional<Bytes> sent;  // what reached the system; unset: nothing
  };
  // A short report is padded to seven bytes, but Write returns the caller's length, 2. Reports
  // that are too long or empty never reach the system. A partial write returns the system's count.
  // A failure returns nullopt even though the bytes were sent.
  const std::vector<WriteCase> cases = {
      {"whole report", whole, {}, whole.size(), whole},
      {"short report padded with zeros",
       {kDeviceReportId, 0x76},
       {},
       2,
       Bytes{kDeviceReportId, 0x76, 0, 0, 0, 0, 0}},
      {"longer than the collection's reports", Bytes(8, 1), {}, std::nullopt, std::nullopt},
      {"empty", {}, {}, std::nullopt, std::nullopt},
      {"the system writes part", whole, std::optional<std::size_t>(3), 3, whole},
      {"the system fails", whole, std::optional<std::size_t>(), std::nullopt, whole},
  };
  for (const WriteCase& row : cases) {
    if (row.answer) system_.AnswerWrites(*row.answer);
    const std::size_t before = system_.Writes().size();
    EXPECT_EQ(receiver->Write(row.report), row.result) << row.name;
    const auto writes = system_.Writes();
    if (row.sent) {
      ASSERT_EQ(writes.size(), before + 1) << row.name;
      EXPECT_EQ(writes.back().bytes, *row.sent) << row.name;
    } else {
      EXPECT_EQ(writes.size(), before) << row.name;
    }
    // Restores full answers after each row, so one row's answer does not carry into the next.
    system_.AnswerWholeReports();
  }

  // With the receiver checked out, the only other device is the mouse; returning false stops the
  // enumeration once it is found.
  HidDevice* mouse = nullptr;
  controller_->Enumerate([&](HidDevice& device) {
    if (!device.CheckedOut()) mouse = &device;
    return mouse == nullptr;
  });
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->Write(whole), std::nullopt) << "a device that is not checked out";
}

// The loop's thread also hosts the low-level keyboard hook: while the system takes its time
// over a write, the loop goes on (here a timer, which lets the write finish), and the result
// comes back on the loop's thread as the call's answer.
TEST_F(Win32HidControllerTest, write_leavesTheLoopRunningUntilTheSystemAnswers) {
  Start({ReceiverCommand()});
  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);
  // Keeps the system's answer to the next write pending until ReleaseWrites.
  system_.HoldWrites();
  bool timerRan = false;
  auto timer = loop_.CreateTimer();
  // Checks until the writer holds the write, then lets it finish.
  timer->SetInterval(5);
  // Polls every 5 ms until the write has reached the system and is held, then releases it once.
  timer->SetHandler([&] {
    if (system_.Writes().empty()) return;
    timer->Stop();
    timerRan = true;
    system_.ReleaseWrites();
  });
  timer->Start();
  const Bytes report = {kDeviceReportId, 0x31, 4, 0x0C, 0x10, 0, 0};
  // Write does not return until the system answers, yet the timer must run during the call, or the
  // held write would never be released.
  EXPECT_EQ(receiver->Write(report), report.size());
  EXPECT_TRUE(timerRan);
  EXPECT_EQ(system_.HeldWritesGivenUp(), 0) << "the write waited for a loop that did not run";
  const auto writes = system_.Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(writes[0].thread, std::this_thread::get_id()) << "written on the loop's thread";
}

// A window of the loop's thread that answers what another thread sends it, as the system
// sends the low-level keyboard hook's calls.
class SentMessageWindow {
 public:
  // Returned only for WM_APP, so the sender can tell its message reached this procedure rather
  // than the default one.
  static constexpr LRESULT kAnswer = 42;
  SentMessageWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    (void)RegisterClassW(&windowClass);  // made by an earlier test already, or now
    // HWND_MESSAGE makes a message-only window: nothing is shown, but messages sent to it are
    // answered on the thread that created it, the loop's thread.
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~SentMessageWindow() {
    // Destroyed on the same thread that created it, as Win32 windows require.
    if (window_ != nullptr) DestroyWindow(window_);
  }
  // Copying is deleted, so only one object destroys the window.
  SentMessageWindow(const SentMessageWindow&) = delete;
  SentMessageWindow& operator=(const SentMessageWindow&) = delete;
  [[nodiscard]] HWND Get() const { return window_; }

 private:
  // A name of its own, so it does not clash with other classes in the process.
  static constexpr wchar_t kClass[] = L"qv217r.test.SentMessages";
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) return kAnswer;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

// While a write waits for the system, a message another thread sends to the loop's thread is
// answered at once: so would the keyboard hook's calls be. This holds also once the loop is
// terminating, when a pending restore may still be written.
TEST_F(Win32HidControllerTest, write_answersMessagesSentToTheThreadWhileItWaits) {
  // Each pass holds a write, and while it waits another thread sends a message to the loop's
  // thread and then releases the write.
  Start({ReceiverCommand()});
  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);
  const SentMessageWindow window;
  ASSERT_NE(window.Get(), nullptr);
  const Bytes report = {kDeviceReportId, 0x31, 4, 0x0C, 0x10, 0, 0};
  // In this order: a terminating loop stays so.
  for (const bool terminating : {false, true}) {
    const char* name = terminating ? "loop terminating" : "loop running";
    // Terminating the loop first checks that a write still answers sent messages on the way out.
    if (terminating) loop_.Terminate();
    system_.HoldWrites();
    const std::size_t before = system_.Writes().size();
    bool answered = false;
    // Waits up to five seconds for the write to be held, then sends with a two-second limit. The
    // send counts as answered only if it succeeds and returns kAnswer. The writes are released in
    // either case, so Write can return.
    std::thread sender([&] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (system_.Writes().size() == before && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      DWORD_PTR answer = 0;
      answered = SendMessageTimeoutW(window.Get(), WM_APP, 0, 0, SMTO_NORMAL, 2000, &answer) != 0 &&
                 answer == SentMessageWindow::kAnswer;
      system_.ReleaseWrites();
    });
    const auto written = receiver->Write(report);
    // Joined before answered is read, because the sender thread writes it.
    sender.join();
    EXPECT_TRUE(answered) << name << ": the thread did not answer while the write waited";
    EXPECT_EQ(written, report.size()) << name;
    const auto writes = system_.Writes();
    ASSERT_EQ(writes.size(), before + 1) << name;
    EXPECT_EQ(writes.back().bytes, report) << name;
  }
  EXPECT_EQ(system_.HeldWritesGivenUp(), 0);
}

// An unplug handled while a write waits ends the write, and the device the caller holds stays
// valid until the call returns, even when the unplug checks it in.
TEST_F(Win32HidControllerTest, write_endsWhenTheDeviceIsUnpluggedMeanwhile) {
  Start({ReceiverCommand()});
  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);
  // Checks the device in from inside the unplug callback while Write is still on the stack with
  // the same pointer.
  recorder_.onUnplug = [&](HidDevice& device) { controller_->CheckIn(&device); };
  system_.HoldWrites();
  auto timer = loop_.CreateTimer();
  timer->SetInterval(5);
  // Once the write is held, removes the interface and announces it, so the unplug is handled
  // during the write.
  timer->SetHandler([&] {
    if (system_.Writes().empty()) return;  // not yet under way
    timer->Stop();
    system_.Remove(kReceiverCommand);
    system_.AnnounceRemoval(kReceiverCommand);
  });
  timer->Start();
  // The unplug ends the write with no result.
  EXPECT_EQ(receiver->Write(Bytes{kDeviceReportId, 0x31}), std::nullopt);
  EXPECT_EQ(recorder_.unplugs, std::vector<std::string>{Utf8(kReceiverCommand)});
  EXPECT_EQ(system_.HeldWritesGivenUp(), 0) << "the unplug did not stop the write";
  EXPECT_EQ(system_.OpenChannels(), 0);
  // Checked in after its unplug, the device is no longer listed.
  EXPECT_TRUE(ListedPaths().empty());
}

TEST_F(Win32HidControllerTest, hotPlug_arrivalAndRemovalComeFromTheNotifications) {
  // The keyboard is present from the start, so it is listed but never reported as an arrival.
  Start({Keyboard()});
  system_.Plug(ReceiverMouse());
  system_.Plug(ReceiverCommand());
  system_.AnnounceArrival(kReceiverMouse);
  system_.AnnounceArrival(kReceiverCommand);
  system_.AnnounceArrival(kReceiverCommand);  // told twice: taken once
  // Waits for two arrivals; Settle then gives a third arrival from the repeated announcement time
  // to show up.
  ASSERT_TRUE(WaitFor([&] { return recorder_.arrivals.size() >= 2; }));
  Settle();
  EXPECT_EQ(recorder_.arrivals,
            (std::vector<std::string>{Utf8(kReceiverMouse), Utf8(kReceiverCommand)}));
  EXPECT_EQ(ListedPaths(), (std::vector<std::string>{Utf8(kKeyboard), Utf8(kReceiverMouse),
                                                     Utf8(kReceiverCommand)}));
  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);

  // The notification may spell the path in other case than SetupAPI did.
  std::wstring shouted = kReceiverCommand;
  std::transform(shouted.begin(), shouted.end(), shouted.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  // Removed from the system before the announcement, as on a real unplug.
  system_.Remove(kReceiverCommand);
  system_.AnnounceRemoval(shouted);
  ASSERT_TRUE(WaitFor([&] { return !recorder_.unplugs.empty(); }));
  EXPECT_EQ(recorder_.unplugs, std::vector<std::string>{Utf8(kReceiverCommand)});
  // The device stays valid while checked out, but reports it is unplugged and refuses writes.
  EXPECT_FALSE(receiver->PluggedIn());
  EXPECT_EQ(system_.OpenChannels(), 0) << "an unplugged interface is closed at once";
  EXPECT_EQ(receiver->Write(Bytes{kDeviceReportId}), std::nullopt);
  EXPECT_EQ(ListedPaths(), (std::vector<std::string>{Utf8(kKeyboard), Utf8(kReceiverMouse)}));
  // The check-in releases the unplugged device; the next arrival brings the receiver back for
  // check-out.
  controller_->CheckIn(receiver);

  // The third arrival, counting the two above.
  system_.Plug(ReceiverCommand());
  system_.AnnounceArrival(kReceiverCommand);
  ASSERT_TRUE(WaitFor([&] { return recorder_.arrivals.size() == 3; }));
  EXPECT_NE(CheckOutReceiver(), nullptr) << "plugged in again, it is lent out again";
}

// An interface that fails under its reader is gone, whether or not the removal is announced.
TEST_F(Win32HidControllerTest, hotPlug_readerFailureUnplugsOnce) {
  Start({ReceiverCommand()});
  HidDevice* receiver = CheckOutReceiver();
  ASSERT_NE(receiver, nullptr);
  // A failing read counts as an unplug without any notification.
  system_.FailReads(kReceiverCommand);
  ASSERT_TRUE(WaitFor([&] { return !recorder_.unplugs.empty(); }));
  // The removal announced afterwards must not produce a second unplug; Settle lets it be handled
  // first.
  system_.AnnounceRemoval(kReceiverCommand);
  Settle();
  EXPECT_EQ(recorder_.unplugs, std::vector<std::string>{Utf8(kReceiverCommand)});
  EXPECT_FALSE(receiver->PluggedIn());
  controller_->CheckIn(receiver);
  // After the check-in, nothing is left to list.
  EXPECT_TRUE(ListedPaths().empty());
}

}  // namespace
}  // namespace qv::win32
