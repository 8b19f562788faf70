// qv217r-ctl follow in-process: the running application is asked first; without one the
// setting goes to config.ini for its next start.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/tool.h"
#include "support/no_signals.h"
#include "support/temp_folder.h"

namespace qv::ctl {
namespace {

class Follow : public ::testing::Test {
 protected:
  // The command is split on whitespace, --config-dir is put in front, and the tool runs
  // in-process. Both streams are cleared first, so each call's output stands alone.
  int Run(const std::string& command) {
    std::vector<std::string> args{"--config-dir", (folder_.Path() / "settings").string()};
    std::istringstream words(command);
    for (std::string word; words >> word;) args.push_back(word);
    out_.str("");
    err_.str("");
    return RunTool(platform_, args, out_, err_);
  }
  // config.ini is read whole. A missing file gives an empty string, for which find still returns
  // npos.
  std::string Config() const {
    std::ifstream in(folder_.Path() / "settings" / "config.ini");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TempFolder folder_{"qv-ctl-follow"};
  test::NoSignals signals_;
  // Designated initializers must follow ToolPlatform's member order. folder_ and signals_ are
  // declared above, so they exist when platform_ is built. With handToRunningApp empty, the tool
  // finds no running application, as the first test's status output shows.
  ToolPlatform platform_{.executableFolder = folder_.Path(),
                         .folderInputs = {},
                         .makeLoop = {},
                         .makeHid = {},
                         .accessRule = {},
                         .pointerSettings = {},
                         .layoutKeyNames = {},
                         .signals = signals_,
                         .handToRunningApp = {}};
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Follow, alone_keepsTheSettingForTheNextStart) {
  ASSERT_EQ(Run("follow on"), 0) << err_.str();
  // With no running application, the setting goes to config.ini.
  EXPECT_NE(Config().find("FollowGame=1"), std::string::npos);
  ASSERT_EQ(Run("follow status"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "following: on\nqv217r-config is not running: nothing is followed\n");
  ASSERT_EQ(Run("follow off"), 0) << err_.str();
  EXPECT_NE(Config().find("FollowGame=0"), std::string::npos);
  // follow needs one of its words; a missing or unknown word is a usage error.
  EXPECT_EQ(Run("follow"), kExitUsage);
  EXPECT_EQ(Run("follow maybe"), kExitUsage);
}

TEST_F(Follow, runningApplication_isAskedAndItsAnswerPrinted) {
  std::vector<InstanceMessage> handed;
  // Each message is recorded and always gets the same two-line text. The tool prints that text
  // with a newline added.
  platform_.handToRunningApp = [&](const InstanceMessage& m) -> std::optional<InstanceReply> {
    handed.push_back(m);
    return InstanceReply{.status = 0, .text = "following: on\nfocus source: x11"};
  };
  ASSERT_EQ(Run("follow on"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "following: on\nfocus source: x11\n");
  ASSERT_EQ(Run("follow status"), 0);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].number, kInstanceRequestFollow);
  EXPECT_EQ(handed[0].argument, kFollowRequestOn);
  EXPECT_EQ(handed[1].argument, kFollowRequestStatus);
  // The application answered, so the tool wrote no FollowGame key.
  EXPECT_EQ(Config().find("FollowGame"), std::string::npos);  // the application keeps it
}

}  // namespace
}  // namespace qv::ctl
