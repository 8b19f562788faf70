// qv217r-ctl status in-process: asked of the running application, or alone over a simulated
// receiver on the manual clock, awaiting its battery report.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/utf8_path.h"
#include "ctl/tool.h"
#include "device/receiver_status.h"
#include "platform/sim/manual_clock.h"
#include "platform/sim/sim_hid_controller.h"
#include "platform/sim/simulated_receiver.h"
#include "shell/startup.h"
#include "support/no_signals.h"
#include "support/temp_folder.h"

namespace qv::ctl {
namespace {

// The machine's devices: one simulated receiver that sends the given battery readings once
// the tool has taken it. Keeps how long the tool listened.
class BatteryHid final : public HidController {
 public:
  // Member order matters: receiver_ comes from inner_.AddReceiver in the initializer list and
  // inner_ is built on loop_, so loop_, inner_ and receiver_ must stay declared in that order.
  BatteryHid(EventLoop& loop, ReceiverIds ids, std::vector<std::uint8_t> readings,
             std::int64_t& listenedMs)
      : loop_(loop),
        inner_(loop),
        receiver_(inner_.AddReceiver(SimulatedReceiverOptions(ids))),
        readings_(std::move(readings)),
        listenedMs_(listenedMs) {}
  // The loop's time is read when the tool destroys the controller, so listenedMs_ tells how far
  // the tool's clock ran. The referenced counter must outlive this object.
  ~BatteryHid() override { listenedMs_ = loop_.NowMs(); }
  void SetListener(HidControllerListener* listener) override { inner_.SetListener(listener); }
  void Enumerate(const std::function<bool(HidDevice&)>& each) override { inner_.Enumerate(each); }
  // The readings are sent only after a device has been checked out, not during enumeration. A
  // failed checkout sends nothing.
  HidDevice* CheckOutByCallback(const std::function<bool(HidDevice&)>& match) override {
    HidDevice* taken = inner_.CheckOutByCallback(match);
    if (taken != nullptr) {
      for (const std::uint8_t raw : readings_) receiver_.SendBattery(raw);
    }
    return taken;
  }
  void CheckIn(HidDevice* device) override { inner_.CheckIn(device); }

 private:
  EventLoop& loop_;
  SimHidController inner_;
  SimReceiver& receiver_;
  std::vector<std::uint8_t> readings_;
  std::int64_t& listenedMs_;
};

class Status : public ::testing::Test {
 protected:
  Status()
      : platform_{
            .executableFolder = folder_.Path(),
            .folderInputs =
                [this](const std::string& configDirOption) {
                  FolderInputs in = FolderInputsFromEnvironment(folder_.Path(), configDirOption);
                  in.dataDirVariable = Utf8FromPath(folder_.Path() / "data");
                  return in;
                },
            .makeLoop = [] { return std::make_unique<ManualClock>(); },
            .makeHid = [this](EventLoop& loop, ReceiverIds ids,
                              Notice) -> std::unique_ptr<HidController> {
              ++opened_;
              return std::make_unique<BatteryHid>(loop, ids, readings_, listenedMs_);
            },
            .accessRule = {},
            .pointerSettings = {},
            .layoutKeyNames = {},
            .signals = signals_,
            .handToRunningApp = {},
        } {
    std::filesystem::create_directories(folder_.Path() / "data");
  }

  int Run(const std::string& command) {
    std::vector<std::string> args{"--config-dir", Utf8FromPath(folder_.Path() / "settings")};
    std::istringstream words(command);
    for (std::string word; words >> word;) args.push_back(word);
    out_.str("");
    err_.str("");
    return RunTool(platform_, args, out_, err_);
  }

  test::TempFolder folder_{"qv-ctl-status"};
  test::NoSignals signals_;
  std::vector<std::uint8_t> readings_;
  // The value stays -1 until a controller is destroyed.
  std::int64_t listenedMs_ = -1;
  int opened_ = 0;
  // platform_ is built in the constructor because its lambdas capture this. Those lambdas use
  // folder_, signals_, readings_, listenedMs_ and opened_, all declared above it.
  ToolPlatform platform_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Status, alone_opensTheReceiverAndTakesItsFirstValidReading) {
  readings_ = {252, 124};  // the first lies outside the valid range
  ASSERT_EQ(Run("status"), 0) << err_.str();
  // Fresh settings make slot 1 the active profile. Alone, the tool cannot know what the mouse
  // holds.
  EXPECT_EQ(out_.str(),
            "receiver: connected, firmware 1.05\nactive profile: 1\n"
            "mouse holds: not known while qv217r-config is not running\n"
            "battery: 50 % (about 3.59 V)\n");
  EXPECT_EQ(opened_, 1);
  EXPECT_LT(listenedMs_, 1000);  // it stopped at the reading, not at the deadline

  readings_ = {249};
  // 249, the BatteryValidMax of the default config.ini, reads as 100 % and 4.20 V, matching
  // BatteryMaxVol=420.
  ASSERT_EQ(Run("status --json"), 0) << err_.str();
  EXPECT_EQ(out_.str(),
            "{\"connected\": true, \"firmware\": \"1.05\", \"activeProfile\": 1, "
            "\"heldProfile\": null, \"batteryPercent\": 100, \"batteryVolts\": 4.20}\n");
}

TEST_F(Status, alone_withoutAReading_waitsAsLongAsAskedAndSaysSo) {
  ASSERT_EQ(Run("status --wait 2 --json"), 0) << err_.str();
  // With no reading, the tool listens exactly as long as --wait asks: 2 seconds end at 2000 ms.
  EXPECT_EQ(listenedMs_, 2000);
  EXPECT_NE(out_.str().find("\"batteryPercent\": null, \"batteryVolts\": null}"), std::string::npos)
      << out_.str();
  ASSERT_EQ(Run("status"), 0) << err_.str();
  // Without --wait, this run's clock ended at 3000 ms.
  EXPECT_EQ(listenedMs_, 3000);
  EXPECT_NE(out_.str().find("battery: no reading yet\n"), std::string::npos) << out_.str();
  // A negative wait, or --wait without a value, is a usage error.
  EXPECT_EQ(Run("status --wait -1"), kExitUsage);
  EXPECT_EQ(Run("status --wait"), kExitUsage);
}

TEST_F(Status, runningApplication_isAskedAndItsAnswerFormatted) {
  std::vector<InstanceMessage> handed;
  // The application's fields are 0-based and the tool prints them plus one: activeProfile 1 shows
  // as 2 and heldSlot 3 as profile 4. centiVolts 392 prints as 3.92 V.
  std::optional<InstanceReply> answer = InstanceReply{
      .status = 0,
      .text = EncodeReceiverStatus({.connected = true,
                                    .firmware = "1.05",
                                    .activeProfile = 1,
                                    .heldSlot = 3,
                                    .battery = BatteryReading{.percent = 60, .centiVolts = 392}})};
  // answer is captured by reference, so reassigning it below changes what later runs receive.
  platform_.handToRunningApp = [&](const InstanceMessage& m) {
    handed.push_back(m);
    return answer;
  };
  ASSERT_EQ(Run("status"), 0) << err_.str();
  EXPECT_EQ(out_.str(),
            "receiver: connected, firmware 1.05\nactive profile: 2\nmouse holds: profile 4\n"
            "battery: 60 % (about 3.92 V)\n");
  ASSERT_EQ(Run("status --json"), 0) << err_.str();
  EXPECT_EQ(out_.str(),
            "{\"connected\": true, \"firmware\": \"1.05\", \"activeProfile\": 2, "
            "\"heldProfile\": 4, \"batteryPercent\": 60, \"batteryVolts\": 3.92}\n");
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].number, kInstanceRequestStatus);
  EXPECT_EQ(handed[0].tags, kInstanceTags);
  // No receiver was opened, since the application answered both runs.
  EXPECT_EQ(opened_, 0);  // the application holds the receiver

  answer = InstanceReply{.status = 0, .text = "battery 60"};
  EXPECT_EQ(Run("status"), kExitFailure);
  // A reply text that the tool cannot decode as a receiver status fails with this message.
  EXPECT_EQ(err_.str(), "qv217r-ctl: qv217r-config answered a status this tool cannot read\n");
  answer = InstanceReply{.status = 1, .text = "qv217r-config refused the request"};
  // A refusal from the application also fails, and neither failure made the tool open the receiver
  // itself.
  EXPECT_EQ(Run("status"), kExitFailure);
  EXPECT_EQ(opened_, 0);
}

}  // namespace
}  // namespace qv::ctl
