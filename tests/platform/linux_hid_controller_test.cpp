// The hidraw controller over a scripted node source. A FIFO stands in for a checked-out node:
// what the test writes into it is what the reader thread reads as input reports.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_report_batch.h"
#include "platform/linux/linux_hid_controller.h"
#include "platform/linux/poll_event_loop.h"
#include "platform/sim/sim_hid_controller.h"
#include "support/temp_folder.h"

namespace qv::linux_hid {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The ids every Added node carries; the permission test also names them as the receiver's ids, so
// only nodes with these ids get the notice.
constexpr std::uint16_t kVid = 0x3A5C;
constexpr std::uint16_t kPid = 0x0217;

// Start hands the controller's sink into the shared sink_ and reports present_ as the nodes
// present at start. The fixture keeps sink_ so it can emit events after the controller owns the
// source.
class ScriptedSource final : public NodeSource {
 public:
  explicit ScriptedSource(std::vector<NodeEvent> present) : present_(std::move(present)) {}
  bool Start(Sink sink, std::vector<NodeEvent>& present) override {
    *sink_ = std::move(sink);
    present = present_;
    return true;
  }
  // The sink outlives the source object handed to the controller.
  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();

 private:
  std::vector<NodeEvent> present_;
};

// Gives the node the SimReceiverDescriptor; the listing test expects two top-level collections
// from it. The listing test passes version 0x1A03 and checks that each device reports it.
NodeEvent Added(const std::string& path, std::uint16_t version = 0x0105) {
  NodeEvent event;
  event.kind = NodeEvent::Kind::Added;
  event.path = path;
  event.probe.facts = NodeFacts{
      .busType = 3, .vendorId = kVid, .productId = kPid, .descriptor = SimReceiverDescriptor()};
  event.versionNumber = version;
  return event;
}

// Carries only the path, which is all the tests give the controller to find the node by.
NodeEvent Removed(const std::string& path) {
  NodeEvent event;
  event.kind = NodeEvent::Kind::Removed;
  event.path = path;
  return event;
}

// Stores each report with its id put back in front, so expectations compare whole report bytes.
// onUnplug lets a test act from inside the unplug callback.
struct Recorder final : HidControllerListener {
  void OnArrival(HidDevice& device) override { arrivals.push_back(device.Path()); }
  void OnDeviceUnplug(HidDevice& device) override {
    unplugs.push_back(device.Path());
    if (onUnplug) onUnplug(device);
  }
  void OnDeviceData(HidDevice& device, std::uint8_t reportId,
                    std::span<const std::uint8_t> data) override {
    Bytes report{reportId};
    report.insert(report.end(), data.begin(), data.end());
    reports.push_back({device.Path(), report});
  }
  std::vector<std::string> arrivals;
  std::vector<std::string> unplugs;
  std::vector<std::pair<std::string, Bytes>> reports;
  std::function<void(HidDevice&)> onUnplug;
};

// A device whose Caps are empty counts as no match.
bool IsCommandInterface(HidDevice& device) {
  const auto caps = device.Caps();
  return caps && caps->usagePage == 0xF1F2;
}

class LinuxHidControllerTest : public testing::Test {
 protected:
  // Each event's path names this FIFO, so checking a device out opens the FIFO for reading.
  void SetUp() override {
    node_ = (dir_ / "hidraw0").string();
    ASSERT_EQ(::mkfifo(node_.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (feed_ >= 0) ::close(feed_);
    controller_.reset();
  }

  // sink_ is copied before the source is moved into the controller, since the fixture has no other
  // way to reach it afterwards.
  void Start(std::vector<NodeEvent> present, LinuxHidOptions options = {}) {
    auto source = std::make_unique<ScriptedSource>(std::move(present));
    sink_ = source->sink_;
    controller_ = LinuxHidController::Create(loop_, std::move(source), std::move(options));
    ASSERT_TRUE(controller_);
    controller_->SetListener(&recorder_);
  }

  // Emits as the source's thread would, and lets the loop take it.
  void Emit(NodeEvent event) {
    (*sink_)(std::move(event));
    // Settle returns only after the loop has run a task posted after the emit.
    Settle();
  }

  void Settle() {
    bool done = false;
    loop_.Post([&] { done = true; });
    ASSERT_TRUE(loop_.WaitUntil([&] { return done; }));
  }

  // The timer stops itself after 3 s. WaitUntil then ends, and the final done() turns that timeout
  // into false.
  bool WaitFor(const std::function<bool()>& done) {
    auto deadline = loop_.CreateTimer();
    deadline->SetInterval(3000);
    deadline->SetHandler([&] { deadline->Stop(); });
    deadline->Start();
    return loop_.WaitUntil([&] { return done() || !deadline->Running(); }) && done();
  }

  // One report into the node; waits until the reader has taken it, so reports never merge.
  void Feed(const Bytes& report) {
    // A non-blocking open for writing on a FIFO fails when no reader has it open, so Feed works
    // only after a check-out has opened the node.
    if (feed_ < 0) feed_ = ::open(node_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(feed_, 0);
    ASSERT_EQ(::write(feed_, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    // FIONREAD reports the bytes still unread in the FIFO; zero means the reader has taken the
    // whole report before the next write, while the loop keeps running to deliver it.
    ASSERT_TRUE(WaitFor([&] {
      int pending = 0;
      return ::ioctl(feed_, FIONREAD, &pending) == 0 && pending == 0;
    }));
  }

  // One report into the node, waiting for the reader to take it without running the loop, as
  // when the loop is busy.
  void FeedWhileLoopIsBusy(const Bytes& report) {
    if (feed_ < 0) feed_ = ::open(node_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(feed_, 0);
    ASSERT_EQ(::write(feed_, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    // Polls for up to 100000 × 20 µs, about 2 s, without running the loop, so reports pile up on
    // the controller's side.
    for (int i = 0; i < 100000; ++i) {
      int pending = 0;
      if (::ioctl(feed_, FIONREAD, &pending) == 0 && pending == 0) return;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    FAIL() << "the reader did not take the report";
  }

  HidDevice* CheckOutCommandInterface() {
    return controller_->CheckOutByCallback(IsCommandInterface);
  }

  std::vector<HidDevice*> Listed() {
    std::vector<HidDevice*> devices;
    // Returning true keeps the enumeration going, so every device is collected in enumeration
    // order.
    controller_->Enumerate([&](HidDevice& d) {
      devices.push_back(&d);
      return true;
    });
    return devices;
  }

  PollEventLoop loop_;
  test::TempFolder folder_{"qv-hid"};
  // Declared after folder_ because it is initialized from it; members are initialized in
  // declaration order.
  const std::filesystem::path dir_ = folder_.Path();
  std::string node_;
  int feed_ = -1;
  Recorder recorder_;
  std::shared_ptr<NodeSource::Sink> sink_;
  // Declared last so it is destroyed before the loop and the recorder it refers to; TearDown also
  // resets it explicitly.
  std::unique_ptr<LinuxHidController> controller_;
};

// The one node gives two devices: the mouse collection (usage page 0x01) first, then the command
// collection, with the lengths and first input report id the checks below expect.
TEST_F(LinuxHidControllerTest, node_is_listed_as_one_device_per_top_level_collection) {
  Start({Added(node_, 0x1A03)});
  const auto devices = Listed();
  ASSERT_EQ(devices.size(), 2u);
  const auto mouse = devices[0]->Caps();
  const auto command = devices[1]->Caps();
  ASSERT_TRUE(mouse && command);
  EXPECT_EQ(mouse->usagePage, 0x01);
  EXPECT_EQ(command->usagePage, 0xF1F2);
  EXPECT_EQ(command->usage, 0xF1F2);
  EXPECT_EQ(command->inputReportByteLength, 6);
  EXPECT_EQ(command->outputReportByteLength, 7);
  for (HidDevice* device : devices) {
    EXPECT_EQ(device->Attributes().vendorId, kVid);
    EXPECT_EQ(device->Attributes().productId, kPid);
    EXPECT_EQ(device->Attributes().versionNumber, 0x1A03);
    EXPECT_TRUE(device->PluggedIn());
    EXPECT_FALSE(device->CheckedOut());
  }
  const auto inputCaps = devices[1]->ValueCaps(HidReportType::Input, 512);
  ASSERT_TRUE(inputCaps && !inputCaps->empty());
  EXPECT_EQ(inputCaps->front().reportId, 5);
  EXPECT_TRUE(recorder_.arrivals.empty()) << "nodes present at start are enumerated, not arrivals";
}

TEST_F(LinuxHidControllerTest, reports_reach_the_checked_out_collection_in_order) {
  Start({Added(node_)});
  HidDevice* command = CheckOutCommandInterface();
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->CheckedOut());
  Feed({0x05, 0x76, 0x02, 0, 0, 0});
  // Only reports with an id of the checked-out collection reach the recorder; the rest are
  // dropped.
  Feed({0x01, 0x01, 0, 0, 0, 0, 0});  // mouse collection: not checked out, dropped
  Feed({0x09, 0xEE});                 // an id no collection declares: dropped
  Feed({0x05, 0x75, 0x80, 0, 0, 0});
  Feed({0x05, 0xB2, 0, 0, 0, 0});
  ASSERT_TRUE(WaitFor([&] { return recorder_.reports.size() >= 3; }));
  // Settle after the third report shows that nothing more arrives, so exactly three are compared.
  Settle();
  const std::vector<std::pair<std::string, Bytes>> expected = {
      {command->Path(), {0x05, 0x76, 0x02, 0, 0, 0}},
      {command->Path(), {0x05, 0x75, 0x80, 0, 0, 0}},
      {command->Path(), {0x05, 0xB2, 0, 0, 0, 0}},
  };
  EXPECT_EQ(recorder_.reports, expected);
}

// A mouse may report faster than the loop takes reports: they reach the loop in batches, the
// latest ones in order, the oldest dropped once more are waiting than a node would buffer.
TEST_F(LinuxHidControllerTest, reports_faster_than_the_loop_keep_the_latest_in_order) {
  Start({Added(node_)});
  HidDevice* command = CheckOutCommandInterface();
  ASSERT_NE(command, nullptr);
  // Feeds half again as many reports as a batch keeps, each carrying its index in bytes 2 and 3.
  // For example, if a batch kept 8 there would be 12 reports, and reports 4 to 11 would be
  // recorded.
  constexpr int kReports = 3 * static_cast<int>(kMaxPendingHidReports) / 2;
  const auto report = [](int i) {
    return Bytes{0x05, 0x76, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0, 0};
  };
  for (int i = 0; i < kReports; ++i) FeedWhileLoopIsBusy(report(i));
  Settle();
  ASSERT_EQ(recorder_.reports.size(), kMaxPendingHidReports);
  for (std::size_t k = 0; k < kMaxPendingHidReports; ++k) {
    const int i = kReports - static_cast<int>(kMaxPendingHidReports) + static_cast<int>(k);
    ASSERT_EQ(recorder_.reports[k].second, report(i)) << k;
  }
  // A report fed once the batch has gone arrives as the next one, even with an old index.
  Feed(report(1));
  ASSERT_TRUE(WaitFor([&] { return recorder_.reports.size() == kMaxPendingHidReports + 1; }));
  EXPECT_EQ(recorder_.reports.back().second, report(1)) << "the next batch follows";
}

TEST_F(LinuxHidControllerTest, write_goes_to_the_shared_node_whole) {
  Start({Added(node_)});
  HidDevice* command = CheckOutCommandInterface();
  ASSERT_NE(command, nullptr);
  HidDevice* mouse = Listed()[0];
  const Bytes report = {0x05, 0x31, 4, 0x0C, 0x10, 0, 0};
  // Only the checked-out collection writes; the mouse's Write gives an empty result.
  EXPECT_FALSE(mouse->Write(report)) << "a device that is not checked out cannot write";
  const auto written = command->Write(report);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, report.size());
}

TEST_F(LinuxHidControllerTest, unplug_is_raised_once_per_device_however_often_reported) {
  Start({Added(node_)});
  HidDevice* command = CheckOutCommandInterface();
  ASSERT_NE(command, nullptr);
  const std::string commandPath = command->Path();
  // As the application does: check the receiver in and look for another at once.
  int enumeratedInside = -1;
  // Inside the callback the device is already unplugged and refuses writes. Checking it in and
  // enumerating there sees no devices left.
  recorder_.onUnplug = [&](HidDevice& device) {
    if (&device != command) return;
    EXPECT_FALSE(device.PluggedIn());
    EXPECT_FALSE(device.Write(Bytes{0x05, 0x31, 0, 0, 0, 0, 0}));
    controller_->CheckIn(&device);
    enumeratedInside = static_cast<int>(Listed().size());
  };
  Emit(Removed(node_));
  Emit(Removed(node_));
  Emit(Removed(node_));
  // One unplug for each of the node's two collections, however often the removal is reported; the
  // command collection comes second.
  ASSERT_EQ(recorder_.unplugs.size(), 2u);
  EXPECT_NE(recorder_.unplugs[0], recorder_.unplugs[1]);
  EXPECT_EQ(recorder_.unplugs[1], commandPath);
  EXPECT_EQ(enumeratedInside, 0);
  EXPECT_TRUE(Listed().empty());
}

TEST_F(LinuxHidControllerTest, arrival_is_announced_per_collection_and_duplicates_are_ignored) {
  Start({});
  Emit(Added(node_));
  // Two arrivals per node, one for each collection; the repeated Added changes nothing.
  Emit(Added(node_));  // the same node, reported by the listing and by the watch
  EXPECT_EQ(recorder_.arrivals.size(), 2u);
  EXPECT_EQ(Listed().size(), 2u);
  // Pulled out and plugged back at the same path: a new node.
  Emit(Removed(node_));
  Emit(Added(node_));
  EXPECT_EQ(recorder_.arrivals.size(), 4u);
  EXPECT_EQ(recorder_.unplugs.size(), 2u);
}

TEST_F(LinuxHidControllerTest, check_out_fails_when_the_node_cannot_be_opened) {
  Start({Added(node_)});
  // Removing the FIFO makes the open fail, so no device is left checked out.
  std::filesystem::remove(node_);
  EXPECT_EQ(CheckOutCommandInterface(), nullptr);
  for (HidDevice* device : Listed()) EXPECT_FALSE(device->CheckedOut());
}

TEST_F(LinuxHidControllerTest, node_the_user_may_not_open_is_not_checked_out_and_told_once) {
  std::vector<std::string> notices;
  LinuxHidOptions options;
  options.notice = [&](const std::string& line) { notices.push_back(line); };
  Start({Added(node_)}, options);
  ASSERT_EQ(::chmod(node_.c_str(), 0), 0);
  // Root opens anything: the check-outs run in a child that is nobody.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)) {
      ::_exit(10);
    }
    // Two check-out attempts but a single notice naming the node.
    const bool refused = CheckOutCommandInterface() == nullptr;
    const bool refusedAgain = CheckOutCommandInterface() == nullptr;
    const bool toldOnce = notices.size() == 1 && notices[0].find(node_) != std::string::npos;
    bool noneCheckedOut = true;
    for (HidDevice* device : Listed()) noneCheckedOut = noneCheckedOut && !device->CheckedOut();
    ::_exit(refused && refusedAgain && toldOnce && noneCheckedOut ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become nobody; 1: a check failed";
}

TEST_F(LinuxHidControllerTest, permission_notice_is_given_once_and_only_for_the_receiver) {
  std::vector<std::string> notices;
  LinuxHidOptions options;
  options.receiverVendorId = kVid;
  options.receiverProductId = kPid;
  options.notice = [&](const std::string& line) { notices.push_back(line); };
  Start({}, options);
  // Builds events that only report permission denied, carrying the vendor and product ids known
  // for the node.
  auto denied = [](const std::string& path, std::uint16_t vid, std::uint16_t pid) {
    NodeEvent event;
    event.path = path;
    event.probe.permissionDenied = true;
    event.knownVendorId = vid;
    event.knownProductId = pid;
    return event;
  };
  // A denied node with other ids gives no notice.
  Emit(denied("/dev/hidraw7", 0x046D, 0xC52B));  // someone else's keyboard
  EXPECT_TRUE(notices.empty());
  Emit(denied("/dev/hidraw8", kVid, kPid));
  Emit(denied("/dev/hidraw9", kVid, kPid));
  // Only the first denied receiver node gets a notice: a single line that names its path and
  // mentions the udev rule. No denied node is listed.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("/dev/hidraw8"), std::string::npos);
  EXPECT_NE(notices[0].find("udev-rule"), std::string::npos);
  EXPECT_EQ(notices[0].find('\n'), std::string::npos);
  EXPECT_TRUE(Listed().empty());
}

}  // namespace
}  // namespace qv::linux_hid
