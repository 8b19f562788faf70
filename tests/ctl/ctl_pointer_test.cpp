// qv217r-ctl's pointer commands against GSettings' keyfile backend in a private session bus
// (desktop_session.sh), as a script that switches profiles would run them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "profiles/profile_files.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/needs.h"

namespace qv {
namespace {

class CtlPointer : public ::testing::Test {
 protected:
  // Every test here changes desktop pointer settings through the tool, so the test runs only where
  // GSETTINGS_BACKEND is keyfile.
  void SetUp() override {
    const char* backend = std::getenv("GSETTINGS_BACKEND");
    if (backend == nullptr || std::string(backend) != "keyfile") {
      QV_NEEDS("needs desktop_session.sh (GSETTINGS_BACKEND=keyfile, a private bus)");
    }
    std::filesystem::create_directories(root_ / "settings" / "config");
    ProfileRecord fast = DefaultProfile(0);
    fast.SetPointerSpeed(20);
    fast.SetEnhancePrecision(1);
    fast.SetDoubleClickTime(830);
    // Slot 1 gets values that differ from what pointer show prints beforehand: speed 20, precision
    // 1 (shown later as acceleration on) and a double-click time of 830 ms.
    ASSERT_TRUE(WriteProfileFile(root_ / "settings" / "config" / "Default1.pro", fast));
  }

  test::ToolRun Ctl(const std::string& args) {
    // LANG=C fixes the locale of the compared text. QV217R_POINTER_BACKEND=gsettings picks the
    // backend that pointer show then names.
    return test::RunTool("QV217R_POINTER_BACKEND=gsettings LANG=C '" QV_CTL_PATH
                         "' --config-dir '" +
                             (root_ / "settings").string() + "' " + args,
                         root_ / "stderr");
  }

  test::TempFolder folder_{"ctl_pointer_test"};
  const std::filesystem::path root_ = folder_.Path();
};

TEST_F(CtlPointer, apply_setsTheDesktop_unlessNoPointer) {
  const test::ToolRun before = Ctl("pointer show");
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_NE(before.out.find("backend       gsettings\n"), std::string::npos) << before.out;
  EXPECT_NE(before.out.find("wheel         not available\n"), std::string::npos) << before.out;
  // Speed must not already read 20, or the later check could pass without apply having changed
  // anything.
  EXPECT_EQ(before.out.find("speed         20\n"), std::string::npos) << before.out;

  const test::ToolRun skipped = Ctl("apply --slot 1 --simulate --no-pointer");
  ASSERT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_EQ(skipped.out.find("desktop pointer settings"), std::string::npos) << skipped.out;
  // --no-pointer must leave the desktop exactly as it was: the whole pointer show output is
  // compared with the earlier one.
  EXPECT_EQ(Ctl("pointer show").out, before.out);

  const test::ToolRun applied = Ctl("apply --slot 1 --simulate");
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_NE(applied.out.find("desktop pointer settings (gsettings): "), std::string::npos)
      << applied.out;
  const test::ToolRun after = Ctl("pointer show");
  EXPECT_NE(after.out.find("speed         20\n"), std::string::npos) << after.out;
  EXPECT_NE(after.out.find("acceleration  on\n"), std::string::npos) << after.out;
  EXPECT_NE(after.out.find("double-click  830 ms\n"), std::string::npos) << after.out;
}

TEST_F(CtlPointer, pointer_withoutShow_isAUsageError) {
  // pointer with no subcommand, or with one other than show, exits 2.
  EXPECT_EQ(Ctl("pointer").status, 2);
  EXPECT_EQ(Ctl("pointer set").status, 2);
}

}  // namespace
}  // namespace qv
