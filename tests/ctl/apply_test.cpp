// qv217r-ctl apply in-process over a simulated receiver: alone, one download reaches the
// mouse; beside a running application, a slot is handed over and its answer reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/utf8_path.h"
#include "ctl/tool.h"
#include "platform/sim/manual_clock.h"
#include "platform/sim/sim_hid_controller.h"
#include "platform/sim/simulated_receiver.h"
#include "support/no_signals.h"

namespace qv::ctl {
namespace {

using test::NoSignals;

// The simulated controller the tool opens as "the machine's devices"; what the receiver was
// sent is kept when the tool lets go of it.
class RecordingHid final : public HidController {
 public:
  RecordingHid(EventLoop& loop, ReceiverIds ids, std::size_t& written)
      : inner_(loop),
        receiver_(inner_.AddReceiver(SimulatedReceiverOptions(ids))),
        written_(written) {}
  ~RecordingHid() override { written_ = receiver_.Written().size(); }
  void SetListener(HidControllerListener* listener) override { inner_.SetListener(listener); }
  void Enumerate(const std::function<bool(HidDevice&)>& each) override { inner_.Enumerate(each); }
  HidDevice* CheckOutByCallback(const std::function<bool(HidDevice&)>& match) override {
    return inner_.CheckOutByCallback(match);
  }
  void CheckIn(HidDevice* device) override { inner_.CheckIn(device); }

 private:
  SimHidController inner_;
  SimReceiver& receiver_;
  std::size_t& written_;
};

class Apply : public ::testing::Test {
 protected:
  Apply()
      : folder_(std::filesystem::temp_directory_path() /
                ("qv-ctl-apply-" + std::to_string(std::random_device{}()))),
        platform_{
            .executableFolder = folder_,
            // An empty data folder: apply needs neither skins nor language tables.
            .folderInputs =
                [this](const std::string& configDirOption) {
                  FolderInputs in = FolderInputsFromEnvironment(folder_, configDirOption);
                  in.dataDirVariable = Utf8FromPath(folder_ / "data");
                  return in;
                },
            .makeLoop = [] { return std::make_unique<ManualClock>(); },
            .makeHid = [this](EventLoop& loop, ReceiverIds ids,
                              Notice) -> std::unique_ptr<HidController> {
              ++opened_;
              return std::make_unique<RecordingHid>(loop, ids, written_);
            },
            .accessRule = {},
            .pointerSettings = {},
            .layoutKeyNames = {},
            .signals = signals_,
            .handToRunningApp = {},
        } {
    std::filesystem::create_directories(folder_ / "data");
  }
  ~Apply() override { std::filesystem::remove_all(folder_); }

  int Run(const std::string& command) {
    std::vector<std::string> args{"--config-dir", Utf8FromPath(folder_ / "settings")};
    std::istringstream words(command);
    for (std::string word; words >> word;) args.push_back(word);
    args.push_back("--no-pointer");  // the desktop's settings are not this test's business
    out_.str("");
    err_.str("");
    return RunTool(platform_, args, out_, err_);
  }

  std::filesystem::path folder_;
  NoSignals signals_;
  int opened_ = 0;
  std::size_t written_ = 0;
  ToolPlatform platform_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Apply, alone_writesTheProfileOnce) {
  ASSERT_EQ(Run("apply --slot 3"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "slot 3 is the active profile; the mouse took it\n");
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(written_, 15u);  // the default profile's download, once
}

TEST_F(Apply, runningApplication_takesTheSlotAndItsAnswerIsTheTools) {
  std::vector<InstanceMessage> handed;
  std::optional<InstanceReply> answer =
      InstanceReply{.status = 0, .text = "slot 3 is the active profile; the mouse took it"};
  platform_.handToRunningApp = [&](const InstanceMessage& m) {
    handed.push_back(m);
    return answer;
  };
  ASSERT_EQ(Run("apply --slot 3"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "slot 3 is the active profile; the mouse took it\n");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].number, kInstanceRequestApply);
  EXPECT_EQ(handed[0].argument, 2);
  EXPECT_EQ(opened_, 0);  // the tool left the receiver to the application

  answer = InstanceReply{.status = 1,
                         .text = "slot 2 is the active profile, but no receiver is connected"};
  EXPECT_EQ(Run("apply --slot 2"), 1);
  EXPECT_EQ(err_.str(), "qv217r-ctl: slot 2 is the active profile, but no receiver is connected\n");
  EXPECT_EQ(handed.size(), 2u);  // a failure is the answer, not a reason to ask again
  EXPECT_EQ(opened_, 0);

  // No copy runs: the tool does it alone.
  answer.reset();
  EXPECT_EQ(Run("apply --slot 2"), 0) << err_.str();
  EXPECT_EQ(opened_, 1);

  // A simulated receiver is the tool's own business, named before the command or after it.
  handed.clear();
  EXPECT_EQ(Run("apply --slot 2 --simulate"), 0) << err_.str();
  EXPECT_EQ(Run("--simulate apply --slot 4"), 0) << err_.str();
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(opened_, 1);
  // A command that has no simulated receiver refuses it as a usage error.
  EXPECT_EQ(Run("--simulate profile show --slot 1"), 2);
}

// A file is imported into the active slot by the application, which then applies that slot;
// a file it refuses is not applied.
TEST_F(Apply, runningApplication_importsAFileIntoTheActiveSlotThenAppliesIt) {
  std::vector<InstanceMessage> handed;
  InstanceReply importAnswer{.status = 0, .text = "imported into slot 1"};
  platform_.handToRunningApp = [&](const InstanceMessage& m) -> std::optional<InstanceReply> {
    handed.push_back(m);
    if (m.number == kInstanceRequestImport) return importAnswer;
    return InstanceReply{.status = 0, .text = "slot 1 is the active profile; the mouse took it"};
  };
  const std::string file = Utf8FromPath(folder_ / "mine.pro");
  ASSERT_EQ(Run("apply " + file), 0) << err_.str();
  EXPECT_EQ(out_.str(), "slot 1 is the active profile; the mouse took it\n");
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].number, kInstanceRequestImport);
  EXPECT_EQ(handed[0].argument, 0);
  EXPECT_EQ(handed[0].path, file);
  EXPECT_EQ(handed[1].number, kInstanceRequestApply);
  EXPECT_EQ(handed[1].argument, 0);
  EXPECT_EQ(opened_, 0);

  handed.clear();
  importAnswer = {.status = 1, .text = file + ": too short; slot 1 is unchanged"};
  EXPECT_EQ(Run("apply " + file), 1);
  EXPECT_EQ(err_.str(),
            "qv217r-ctl: " + file + ": too short; slot 1 is unchanged; nothing applied\n");
  EXPECT_EQ(handed.size(), 1u);
  EXPECT_EQ(opened_, 0);
}

// Right after its start the application is busy writing the arrival's profile; the slot is
// handed over again once that is done, and the tool never opens the receiver beside it.
TEST_F(Apply, runningApplicationBusy_isAskedAgainUntilItAnswers) {
  const InstanceReply busy{.status = kInstanceReplyBusy,
                           .text = "slot 2 was not applied: qv217r-config is writing a profile"};
  const InstanceReply done{.status = 0, .text = "slot 2 is the active profile; the mouse took it"};
  std::vector<std::optional<InstanceReply>> answers;
  std::size_t asked = 0;
  platform_.handToRunningApp = [&](const InstanceMessage& m) {
    EXPECT_EQ(m.argument, 1);
    const std::size_t i = asked++;
    return i < answers.size() ? answers[i] : answers.back();
  };

  answers = {busy, busy, done};
  EXPECT_EQ(Run("apply --slot 2"), 0) << err_.str();
  EXPECT_EQ(out_.str(), done.text + "\n");
  EXPECT_EQ(asked, 3u);

  // Busy for longer than any download takes: the tool gives up with a plain failure.
  answers = {busy};
  asked = 0;
  EXPECT_EQ(Run("apply --slot 2"), 1);
  EXPECT_EQ(err_.str(), "qv217r-ctl: " + busy.text + "\n");
  EXPECT_GT(asked, 10u);
  EXPECT_EQ(opened_, 0);

  // The application ended meanwhile: the tool applies alone.
  answers = {busy, std::nullopt};
  asked = 0;
  EXPECT_EQ(Run("apply --slot 2"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "slot 2 is the active profile; the mouse took it\n");
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(written_, 15u);
}

}  // namespace
}  // namespace qv::ctl
