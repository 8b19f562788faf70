// qv217r-ctl profile import and reset beside a running application: it does them, and the
// tool prints its answer and leaves the files alone; busy, it is asked again.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/tool.h"
#include "platform/sim/manual_clock.h"
#include "support/no_signals.h"
#include "support/temp_folder.h"

namespace qv::ctl {
namespace {

class ProfileHandover : public ::testing::Test {
 protected:
  ProfileHandover() {
    // An empty answers_ gives nullopt, which the tool takes as no running application. Otherwise
    // the front answer is returned, and it is removed only while more than one remain, so the last
    // answer repeats. For example, {busy, busy, ok} gives busy, busy, ok, ok and so on, while
    // {busy} gives busy on every call.
    platform_.handToRunningApp = [this](const InstanceMessage& m) -> std::optional<InstanceReply> {
      handed_.push_back(m);
      if (answers_.empty()) return std::nullopt;
      const std::optional<InstanceReply> answer = answers_.front();
      if (answers_.size() > 1) answers_.erase(answers_.begin());
      return answer;
    };
  }

  // Taking the words as a vector keeps each argument whole, with no splitting on spaces.
  int Run(std::vector<std::string> words) {
    std::vector<std::string> args{"--config-dir", Settings().string()};
    args.insert(args.end(), words.begin(), words.end());
    out_.str("");
    err_.str("");
    return RunTool(platform_, args, out_, err_);
  }
  std::filesystem::path Settings() const { return folder_.Path() / "settings"; }

  test::TempFolder folder_{"qv-ctl-handover"};
  test::NoSignals signals_;
  ToolPlatform platform_{.executableFolder = folder_.Path(),
                         .folderInputs = {},
                         .makeLoop = [] { return std::make_unique<ManualClock>(); },
                         .makeHid = {},
                         .accessRule = {},
                         .pointerSettings = {},
                         .layoutKeyNames = {},
                         .signals = signals_,
                         .handToRunningApp = {}};
  // answers_ and handed_ are read and written by the handler installed in the constructor.
  std::vector<std::optional<InstanceReply>> answers_;
  std::vector<InstanceMessage> handed_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ProfileHandover, importAndReset_areTheRunningApplicationsAndTheFilesStayAlone) {
  answers_ = {InstanceReply{.status = 0, .text = "imported x into slot 3"}};
  const std::filesystem::path relative = "mine.pro";
  ASSERT_EQ(Run({"profile", "import", relative.string(), "--slot", "3"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "imported x into slot 3\n");
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].number, kInstanceRequestImport);
  // Slots are sent 0-based, so slot 3 goes as argument 2.
  EXPECT_EQ(handed_[0].argument, 2);
  // The application reads it from its own working folder.
  EXPECT_EQ(handed_[0].path, (std::filesystem::current_path() / relative).string());

  answers_ = {InstanceReply{.status = 0, .text = "slot 5 holds the default profile"}};
  ASSERT_EQ(Run({"profile", "reset", "--slot", "5"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "slot 5 holds the default profile\n");
  ASSERT_EQ(handed_.size(), 2u);
  EXPECT_EQ(handed_[1].number, kInstanceRequestReset);
  // Slot 5 goes as 4, and a reset carries no path.
  EXPECT_EQ(handed_[1].argument, 4);
  EXPECT_TRUE(handed_[1].path.empty());
  // The application did the work, so the tool never created the settings folder.
  EXPECT_FALSE(std::filesystem::exists(Settings()));

  // The application's refusal is the tool's: its status, its reason.
  answers_ = {InstanceReply{.status = 1, .text = "/x.pro: too short; slot 1 is unchanged"}};
  EXPECT_EQ(Run({"profile", "import", "/x.pro", "--slot", "1"}), 1);
  // The refusal reaches stderr as the reply text after the prefix qv217r-ctl: and the exit status
  // is the reply's 1.
  EXPECT_EQ(err_.str(), "qv217r-ctl: /x.pro: too short; slot 1 is unchanged\n");
  EXPECT_FALSE(std::filesystem::exists(Settings()));
}

TEST_F(ProfileHandover, busyApplication_isAskedAgainThenReportedBusy) {
  const InstanceReply busy{
      .status = kInstanceReplyBusy,
      .text =
          "slot 2 was not changed: qv217r-config is busy, one of its windows waits for an "
          "answer"};
  answers_ = {busy, busy, InstanceReply{.status = 0, .text = "slot 2 holds the default profile"}};
  ASSERT_EQ(Run({"profile", "reset", "--slot", "2"}), 0) << err_.str();
  // Two busy answers and then success make three requests: the tool kept asking after each busy
  // reply.
  EXPECT_EQ(handed_.size(), 3u);

  // Busy for longer than the tool waits: it says so and fails.
  handed_.clear();
  answers_ = {busy};
  EXPECT_EQ(Run({"profile", "reset", "--slot", "2"}), kExitFailure);
  EXPECT_EQ(err_.str(), "qv217r-ctl: " + busy.text + "\n");
  // With busy repeating on every call, the tool gave up after more than ten requests. The exact
  // count is not fixed here.
  EXPECT_GT(handed_.size(), 10u);
  EXPECT_FALSE(std::filesystem::exists(Settings()));
}

TEST_F(ProfileHandover, withoutARunningApplication_theToolWritesTheFile) {
  ASSERT_EQ(Run({"profile", "reset", "--slot", "2"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "slot 2 holds the default profile\n");
  // The single request was answered with nullopt, and then the tool wrote the file itself.
  EXPECT_EQ(handed_.size(), 1u);
  // 1811 bytes is the size of a full profile file.
  EXPECT_EQ(std::filesystem::file_size(Settings() / "config" / "Default2.pro"), 1811u);
}

}  // namespace
}  // namespace qv::ctl
