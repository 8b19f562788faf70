// Runs the built qv217r-ctl on temporary settings folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "profiles/profile_record.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/unreadable.h"

namespace qv {
namespace {

using CtlRun = test::ToolRun;

class Ctl : public ::testing::Test {
 protected:
  // Only data_ is created. settings_ stays missing, so each test sees what the tool makes of an
  // absent folder, and the usage test can check that nothing was created.
  void SetUp() override {
    data_ = root_ / "data";
    settings_ = root_ / "settings";
    std::filesystem::create_directories(data_);
  }

  // The tool with an empty data folder unless the test puts files there.
  CtlRun RunCtl(const std::string& args) {
    // --config-dir is not added here: most tests prepend Config(), and the regular-file test
    // passes its own. tool_ is read on every call, so a test can point it at a copy. LANG=C keeps
    // the compared messages in one locale.
    return test::RunTool(
        "QV217R_DATA_DIR='" + data_.string() + "' LANG=C '" + tool_.string() + "' " + args,
        root_ / "stderr");
  }
  // The trailing space lets the option be joined directly in front of the command words.
  std::string Config() const { return "--config-dir '" + settings_.string() + "' "; }
  // Slot numbers start at 1: Slot(2) is settings/config/Default2.pro.
  std::filesystem::path Slot(int n) const {
    return settings_ / "config" / ("Default" + std::to_string(n) + ".pro");
  }
  static std::string Read(const std::filesystem::path& p) { return test::ReadWholeFile(p); }
  // Gives the record's bytes as a string, so they can be compared with a file's contents byte for
  // byte.
  static std::string Image(const ProfileRecord& r) {
    return std::string(r.Bytes().begin(), r.Bytes().end());
  }

  test::TempFolder folder_{"ctl_test"};
  // root_ is initialized from folder_, so folder_ must stay declared first.
  const std::filesystem::path root_ = folder_.Path();
  std::filesystem::path data_;
  // This is not const because the permission test replaces it with a copy of the tool.
  std::filesystem::path tool_ = QV_CTL_PATH;
  std::filesystem::path settings_;
};

TEST_F(Ctl, showOnEmptyFolder_createsConfigAndDefaultProfiles) {
  const CtlRun r = RunCtl(Config() + "profile show --slot 1");
  ASSERT_EQ(r.status, 0) << r.err;
  // config.ini is compared whole, so every default key and its order are fixed here.
  EXPECT_EQ(Read(settings_ / "config.ini"),
            "[Setting]\nVID=3A5C\nPID=0217\nCurrentProfile=0\nLanguage=-1\nBatteryMaxVol=420\n"
            "BatteryMinVol=300\nBatteryDetectPercent=50\nBatteryValidMin=0\n"
            "BatteryValidMax=249\nBatteryLowPercent=15\n");
  for (int n = 1; n <= kProfileCount; ++n) {
    // File n holds DefaultProfile(n - 1): default indexes start at 0, slot numbers at 1.
    EXPECT_EQ(Read(Slot(n)), Image(DefaultProfile(n - 1))) << n;
  }
  EXPECT_NE(r.out.find("name: Default1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("polling rate: 500 Hz"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(verifies)"), std::string::npos) << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(Ctl, showJson_namesEveryButton) {
  const CtlRun r = RunCtl(Config() + "profile show --slot 5 --json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_NE(r.out.find("\"name\": \"Default5\""), std::string::npos) << r.out;
  // JSON output must name every button element, from Btn1 to Btn<kButtonCount>.
  for (int j = 1; j <= kButtonCount; ++j) {
    EXPECT_NE(r.out.find("\"element\": \"Btn" + std::to_string(j) + "\""), std::string::npos);
  }
  EXPECT_NE(r.out.find("\"verifies\": true"), std::string::npos);
}

TEST_F(Ctl, exportImport_roundTripKeepsBytes) {
  const auto file = root_ / "two.pro";
  ASSERT_EQ(RunCtl(Config() + "profile export --slot 2 '" + file.string() + "'").status, 0);
  EXPECT_EQ(Read(file), Image(DefaultProfile(1)));
  const CtlRun r = RunCtl(Config() + "profile import '" + file.string() + "' --slot 4");
  ASSERT_EQ(r.status, 0) << r.err;
  // Import copies the bytes unchanged, so slot 4 then shows the name Default2: the name comes from
  // the file's content, not from the slot.
  EXPECT_EQ(Read(Slot(4)), Read(file));
  const CtlRun shown = RunCtl(Config() + "profile show --slot 4");
  EXPECT_NE(shown.out.find("name: Default2"), std::string::npos);
}

TEST_F(Ctl, importInvalidFile_changesNothingAndSaysWhy) {
  // This first run creates the default slots, so before holds a real file to compare against.
  ASSERT_EQ(RunCtl(Config() + "profile show --slot 1").status, 0);
  const std::string before = Read(Slot(3));
  const auto file = root_ / "short.pro";
  // The file is cut to 1810 bytes, one short of the 1811 that the error is expected to name.
  std::ofstream(file, std::ios::binary) << Image(DefaultProfile(0)).substr(0, 1810);
  const CtlRun r = RunCtl(Config() + "profile import '" + file.string() + "' --slot 3");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("1811"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The failed import must leave slot 3 byte for byte as it was.
  EXPECT_EQ(Read(Slot(3)), before);
}

TEST_F(Ctl, reset_rewritesSlotWithDefaults) {
  std::filesystem::create_directories(Slot(2).parent_path());
  std::ofstream(Slot(2), std::ios::binary) << Image(DefaultProfile(0));  // valid, but slot 1's
  // Reset replaces even a file that verifies: slot 2 held slot 1's valid default and must end up
  // with its own.
  ASSERT_EQ(RunCtl(Config() + "profile reset --slot 2").status, 0);
  EXPECT_EQ(Read(Slot(2)), Image(DefaultProfile(1)));
}

TEST_F(Ctl, showDamagedFile_printsItAndFails) {
  std::string image = Image(DefaultProfile(0));
  // One byte is bumped by one, so the length stays right but the content no longer verifies.
  image[1809] = static_cast<char>(image[1809] + 1);
  const auto file = root_ / "bad.pro";
  std::ofstream(file, std::ios::binary) << image;
  const CtlRun r = RunCtl(Config() + "profile show '" + file.string() + "'");
  // The damaged profile is still printed on stdout, marked as not verifying, and the exit status
  // is 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("does not verify"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("checksum"), std::string::npos) << r.err;
}

TEST_F(Ctl, invalidSetting_stopsWithFileKeyAndValue) {
  std::filesystem::create_directories(settings_);
  std::ofstream(settings_ / "config.ini") << "[Setting]\nVID=zz\n";
  const CtlRun r = RunCtl(Config() + "profile show --slot 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("config.ini"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"VID\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"zz\""), std::string::npos) << r.err;
  // The failure comes before any profile file is made.
  EXPECT_FALSE(std::filesystem::exists(settings_ / "config")) << "nothing after the failed start";
}

// A folder where Default2.pro should be stands for any profile file that cannot be read: it is
// never replaced, a command that needs slot 2 fails, and the others name it and go on.
TEST_F(Ctl, unreadableSlot_isLeftAloneAndFailsOnlyTheCommandsThatNeedIt) {
  // A non-empty folder takes the file's place. The child keep surviving every command shows that
  // the tool never removed or replaced it.
  std::filesystem::create_directories(Slot(2) / "keep");
  const auto valid = root_ / "valid.pro";
  std::ofstream(valid, std::ios::binary) << Image(DefaultProfile(4));
  const auto exported = root_ / "exported.pro";
  struct Case {
    std::string args;
    int status;
  };
  const Case cases[] = {
      {"profile show --slot 2", 1},
      {"profile export --slot 2 '" + exported.string() + "'", 1},
      {"plan --slot 2", 1},
      {"apply --slot 2 --simulate --no-pointer", 1},
      {"profile show --slot 1", 0},
      {"profile import '" + valid.string() + "' --slot 3", 0},
      {"apply --slot 1 --simulate --no-pointer", 0},
  };
  for (const Case& c : cases) {
    const CtlRun r = RunCtl(Config() + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    // Every command, whether it fails or passes, must name the unreadable file on stderr.
    EXPECT_NE(r.err.find(Slot(2).string() + ": the file cannot be read"), std::string::npos)
        << c.args << "\n"
        << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(Slot(2) / "keep")) << c.args;
  }
  // The failed export created no file, and the import into slot 3 went through despite slot 2.
  EXPECT_FALSE(std::filesystem::exists(exported));
  EXPECT_EQ(Read(Slot(3)), Image(DefaultProfile(4)));
}

// A damaged file that cannot be rewritten is named once; the command goes on with defaults.
TEST_F(Ctl, failedRepair_isWarnedAndTheCommandGoesOn) {
  std::filesystem::create_directories(settings_);
  // config is a symlink to a missing target, so writing slot files through it fails.
  std::filesystem::create_directory_symlink(root_ / "gone", settings_ / "config");
  const CtlRun r = RunCtl(Config() + "profile show --slot 1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("name: Default1"), std::string::npos) << r.out;
  // The warning names the slot file that could not be written. The default profile is still shown,
  // and the status is 0.
  EXPECT_NE(r.err.find("warning: cannot write " + Slot(1).string()), std::string::npos) << r.err;
}

// The same for a file the user cannot read for want of permission.
TEST_F(Ctl, unreadableSlot_forWantOfPermissionIsNotReplacedByDefaults) {
  // This run creates the slot files first.
  ASSERT_EQ(RunCtl(Config() + "profile show --slot 1").status, 0);
  const std::string mine = Image(DefaultProfile(4));
  // Slot 2 gets slot 5's default bytes, so replacing it with slot 2's own default would show in
  // the final comparison.
  std::ofstream(Slot(2), std::ios::binary | std::ios::trunc) << mine;
  // The other user runs a copy of the tool inside the tree it is given: the build folder need
  // not be open to it.
  tool_ = root_ / "qv217r-ctl";
  std::filesystem::copy_file(QV_CTL_PATH, tool_);
  // The lambda folds all four checks into one bool, which becomes WithUnreadableFile's result and
  // is asserted afterwards.
  const bool verdict = test::WithUnreadableFile(root_, Slot(2), [&] {
    const CtlRun needed = RunCtl(Config() + "profile show --slot 2");
    const CtlRun other = RunCtl(Config() + "profile show --slot 1");
    // Both commands must name Default2.pro on stderr: the one that needs slot 2 fails, and the
    // other succeeds.
    return needed.status == 1 && needed.err.find("Default2.pro") != std::string::npos &&
           other.status == 0 && other.err.find("Default2.pro") != std::string::npos;
  });
  EXPECT_TRUE(verdict);
  // The file still holds the bytes written above.
  EXPECT_EQ(Read(Slot(2)), mine);
}

// A settings folder that is not a folder gives nothing to read or keep: no defaults shown as if
// they were the user's.
TEST_F(Ctl, settingsFolderIsARegularFile_failsInsteadOfShowingDefaults) {
  std::ofstream(root_ / "plain") << "not a folder\n";
  const CtlRun r =
      RunCtl("--config-dir '" + (root_ / "plain").string() + "' profile show --slot 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("plain"), std::string::npos) << r.err;
  // The regular file is neither replaced nor changed.
  EXPECT_EQ(Read(root_ / "plain"), "not a folder\n");
}

// A settings file that cannot be read is not rewritten, so applying cannot record the active
// slot: the exit status says so.
TEST_F(Ctl, applyWithUnreadableConfig_exitsOne) {
  // config.ini is a folder with a child in it, so it can be neither read as settings nor
  // overwritten.
  std::filesystem::create_directories(settings_ / "config.ini" / "keep");
  const CtlRun r = RunCtl(Config() + "apply --slot 2 --simulate --no-pointer");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_directory(settings_ / "config.ini" / "keep"));
}

TEST_F(Ctl, usage_errorsExitTwoAndHelpExitsZero) {
  struct Case {
    const char* args;
    int status;
  };
  // These all exit 2: a bare group, a subcommand without its required operands, a slot of 0, 6 or
  // x, an extra operand, and an option that does not apply. --help at each level exits 0.
  const Case cases[] = {
      {"", 2},
      {"bogus", 2},
      {"--frobnicate profile", 2},
      {"--config-dir", 2},
      {"profile", 2},
      {"profile bogus", 2},
      {"profile show", 2},
      {"profile show --slot 1 file.pro", 2},
      {"profile show --slot 0", 2},
      {"profile show --slot 6", 2},
      {"profile show --slot x", 2},
      {"profile export --slot 1", 2},
      {"profile import --slot 1", 2},
      {"profile reset", 2},
      {"profile reset --slot 1 --json", 2},
      {"--help", 0},
      {"profile --help", 0},
      {"profile show --help", 0},
      {"profile export --help", 0},
      {"profile import --help", 0},
      {"profile reset --help", 0},
  };
  for (const Case& c : cases) {
    const CtlRun r = RunCtl(Config() + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    // Help goes to stdout and errors go to stderr; either way something must be said.
    const std::string& text = c.status == 0 ? r.out : r.err;
    EXPECT_FALSE(text.empty()) << c.args;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("usage:"), std::string::npos) << c.args;
    }
  }
  // No case, not even help, created the settings folder.
  EXPECT_FALSE(std::filesystem::exists(settings_)) << "usage errors touch no file";
}

}  // namespace
}  // namespace qv
