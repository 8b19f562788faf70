// The hidraw adapter on a node that behaves like the receiver's: the ioctls, input reports
// through poll() and read(), and the loss of the node seen by the reader thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"
#include "platform/linux/hidraw_node.h"
#include "platform/linux/linux_hid_controller.h"
#include "platform/linux/poll_event_loop.h"
#include "platform/sim/sim_hid_controller.h"
#include "support/needs.h"

namespace qv::e2e {
namespace {

using linux_hid::NodeEvent;
using linux_hid::NodeSource;

// Hands the controller the node at start and reports a removal only when told to, so that
// the reader thread is the first to see the node go.
class HeldSource final : public NodeSource {
 public:
  explicit HeldSource(NodeEvent present) : present_(std::move(present)) {}
  // Hands the controller the sink and reports the node as already present, so it is opened at
  // start without any watch event.
  bool Start(Sink sink, std::vector<NodeEvent>& present) override {
    *sink_ = std::move(sink);
    present.push_back(present_);
    return true;
  }
  // Shared so the test can keep the sink after the source is moved into the controller, and later
  // push a removal through it by hand.
  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();

 private:
  NodeEvent present_;
};

struct Recorder final : HidControllerListener {
  void OnArrival(HidDevice&) override {}
  void OnDeviceUnplug(HidDevice& device) override { unplugs.push_back(device.Path()); }
  // Each report is stored with its id in front, so id 0x05 with data {0x76, 0x02, 0, 0, 0} is kept
  // as {0x05, 0x76, 0x02, 0, 0, 0}.
  void OnDeviceData(HidDevice&, std::uint8_t reportId,
                    std::span<const std::uint8_t> data) override {
    std::vector<std::uint8_t> report{reportId};
    report.insert(report.end(), data.begin(), data.end());
    reports.push_back(report);
  }
  std::vector<std::string> unplugs;
  std::vector<std::vector<std::uint8_t>> reports;
};

class HidrawNodeE2e : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingPrerequisite(); !missing.empty()) {
      QV_NEEDS(missing);
    }
    std::string error;
    ASSERT_TRUE(bench_.Start({"--receivers", "1", "--version", "0210"}, error)) << error;
    node_ = (bench_.Dir() / "dev" / "hidraw0").string();
  }

  // Runs the loop until done holds or a 5000 ms timer stops itself; done is checked once more at
  // the end, so a timeout gives false unless the condition holds by then.
  bool WaitFor(const std::function<bool()>& done) {
    auto deadline = loop_.CreateTimer();
    deadline->SetInterval(5000);
    deadline->SetHandler([&] { deadline->Stop(); });
    deadline->Start();
    return loop_.WaitUntil([&] { return done() || !deadline->Running(); }) && done();
  }

  Bench bench_;
  std::string node_;
  PollEventLoop loop_;
};

TEST_F(HidrawNodeE2e, probe_reads_ids_and_descriptor_through_the_ioctls) {
  const linux_hid::ProbeResult probe = linux_hid::ProbeNode(node_);
  ASSERT_TRUE(probe.facts);
  EXPECT_EQ(probe.facts->busType, 3u);
  EXPECT_EQ(probe.facts->vendorId, 0x3A5C);
  EXPECT_EQ(probe.facts->productId, 0x0217);
  EXPECT_EQ(probe.facts->descriptor, SimReceiverDescriptor());
  EXPECT_FALSE(linux_hid::ProbeNode(node_ + "-missing").facts);
}

TEST_F(HidrawNodeE2e, node_loss_seen_by_the_reader_raises_unplug_once) {
  NodeEvent present;
  present.path = node_;
  present.probe = linux_hid::ProbeNode(node_);
  auto source = std::make_unique<HeldSource>(present);
  auto sink = source->sink_;
  auto controller = linux_hid::LinuxHidController::Create(loop_, std::move(source), {});
  ASSERT_TRUE(controller);
  Recorder recorder;
  controller->SetListener(&recorder);
  // Takes the device whose capabilities carry usage page 0xF1F2; none found gives nullptr.
  HidDevice* command = controller->CheckOutByCallback([](HidDevice& d) {
    const auto caps = d.Caps();
    return caps && caps->usagePage == 0xF1F2;
  });
  ASSERT_NE(command, nullptr);

  // The dpi command makes the receiver send one input report, which the reader thread passes on as
  // exactly one recorded report.
  ASSERT_EQ(bench_.Send("dpi 0 2"), "ok");
  ASSERT_TRUE(WaitFor([&] { return recorder.reports.size() == 1; }));
  EXPECT_EQ(recorder.reports[0], (std::vector<std::uint8_t>{0x05, 0x76, 0x02, 0, 0, 0}));

  ASSERT_EQ(bench_.Send("unplug 0"), "ok");
  // The unplug makes the node vanish under the reader thread; the test waits until two unplug
  // callbacks have been recorded.
  ASSERT_TRUE(WaitFor([&] { return recorder.unplugs.size() == 2; }));
  EXPECT_FALSE(command->PluggedIn());
  // After the loss, writing to the checked-out device must fail.
  EXPECT_FALSE(command->Write(std::vector<std::uint8_t>{0x05, 0x31, 4, 0x0C, 0x10, 0, 0}));

  // The watch reports the removal late: nothing more happens.
  NodeEvent removed;
  removed.kind = NodeEvent::Kind::Removed;
  removed.path = node_;
  (*sink)(removed);
  bool settled = false;
  // Posted after the late removal, so once this task runs the loop has handled that removal, and
  // the unplug count shows it changed nothing.
  loop_.Post([&] { settled = true; });
  ASSERT_TRUE(loop_.WaitUntil([&] { return settled; }));
  EXPECT_EQ(recorder.unplugs.size(), 2u);
  // The checked-out device goes back to the controller before both go out of scope.
  controller->CheckIn(command);
}

}  // namespace
}  // namespace qv::e2e
