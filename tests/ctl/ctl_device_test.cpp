// The device commands of qv217r-ctl, run as a user runs them, on temporary settings folders.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "profiles/profile_files.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace qv {
namespace {

using CtlRun = test::ToolRun;

class CtlDevice : public ::testing::Test {
 protected:
  // Only the data folder is made beforehand; the settings folder is left for the tool to create,
  // so each test starts from a first run.
  void SetUp() override { std::filesystem::create_directories(root_ / "data"); }

  CtlRun Run(const std::string& args) const {
    // The string is a shell command line: QV217R_DATA_DIR is set for this one run, and the single
    // quotes keep paths with spaces as one word. args is pasted in unquoted, so callers quote file
    // names themselves, as the plan tests do.
    return test::RunTool("QV217R_DATA_DIR='" + (root_ / "data").string() +
                             "' '" QV_CTL_PATH "' --config-dir '" + (root_ / "settings").string() +
                             "' " + args,
                         root_ / "stderr");
  }
  static std::string Read(const std::filesystem::path& path) { return test::ReadWholeFile(path); }
  test::TempFolder folder_{"ctl_device_test"};
  // root_ is initialized from folder_, so folder_ must stay declared above it.
  const std::filesystem::path root_ = folder_.Path();
};

TEST_F(CtlDevice, plan_of_a_fresh_slot_prints_the_default_download) {
  const CtlRun run = Run("plan --slot 1");
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole output is compared, so any change to the lines planned for a default slot, or to
  // their order, fails here. No profile file exists beforehand, so slot 1 is planned from the
  // defaults the tool creates.
  EXPECT_EQ(run.out,
            "05 53 00 ff a5 b5 00\n05 53 01 ff a5 b6 00\n05 53 02 ff a5 b7 00\n"
            "05 53 03 ff a5 b8 00\n05 53 04 ff a5 b9 00\n05 53 05 00 00 00 00\n"
            "05 53 06 00 00 00 00\n05 b2 00 00 09 00 04\n05 b2 01 00 00 09 00\n"
            "05 b2 02 09 00 00 01\n05 b2 03 00 09 00 04\n05 b2 04 00 00 09 00\n"
            "05 b2 05 09 00 00 01\n05 31 04 0c 10 00 00\n05 b2 01 00 00 09 00\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CtlDevice, plan_again_of_a_125_hz_file_sends_the_rate_directly) {
  ProfileRecord profile = DefaultProfile(0);
  profile.SetPollingRate(1);
  const auto file = root_ / "slow.pro";
  ASSERT_TRUE(WriteProfileFile(file, profile));
  const CtlRun first = Run("plan '" + file.string() + "'");
  const CtlRun again = Run("plan --again '" + file.string() + "'");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(again.status, 0) << again.err;
  // Only one line is checked in each output: plain plan of the file carries 02 as its third byte,
  // while plan --again of the same file carries 01 there.
  EXPECT_NE(first.out.find("05 31 02 0c 10 00 00\n"), std::string::npos);
  EXPECT_NE(again.out.find("05 31 01 0c 10 00 00\n"), std::string::npos);
}

TEST_F(CtlDevice, apply_to_the_simulated_mouse_makes_the_slot_active) {
  const CtlRun run = Run("apply --slot 3 --simulate");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "slot 3 is the active profile; the mouse took it\n");
  // Slots are numbered from 1 on the command line and from 0 in config.ini, so slot 3 is recorded
  // as CurrentProfile=2.
  EXPECT_NE(Read(root_ / "settings" / "config.ini").find("CurrentProfile=2\n"), std::string::npos);
  // Default5.pro exists after applying slot 3, so the tool created slot files beyond the one it
  // applied.
  EXPECT_TRUE(std::filesystem::exists(root_ / "settings" / "config" / "Default5.pro"));
}

TEST_F(CtlDevice, list_shows_both_interfaces_of_the_simulated_receiver) {
  const CtlRun run = Run("list --simulate");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "sim:receiver0/collection0  3A5C:0217  firmware 1.05  other interface\n"
            "sim:receiver0/collection1  3A5C:0217  firmware 1.05  command interface\n");
}

TEST_F(CtlDevice, bad_arguments_and_files_fail_with_one_line) {
  const struct {
    const char* args;
    int status;
  } cases[] = {
      {"plan", 2},
      {"plan --slot 6", 2},
      {"plan --slot 1 extra.pro", 2},
      {"apply --slot 1 --again", 2},
      {"list extra", 2},
      {"plan /nonexistent/profile.pro", 1},
      {"apply /nonexistent/profile.pro --simulate", 1},
  };
  // Every failing case must print nothing on stdout and exactly one line on stderr: the only
  // newline is the last character. Bad arguments give 2, a file that cannot be read gives 1.
  for (const auto& c : cases) {
    const CtlRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    ASSERT_FALSE(run.err.empty()) << c.args;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.args << ": " << run.err;
  }
  // Help is not a usage error: it exits 0.
  EXPECT_EQ(Run("watch --help").status, 0);
}

}  // namespace
}  // namespace qv
