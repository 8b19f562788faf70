// qv217r-ctl skin check, run as a skin author runs it.

#include <gtest/gtest.h>

#include <string>

#include "skin/skin_fakes.h"
#include "support/tool_run.h"

namespace qv {
namespace {

using CtlRun = test::ToolRun;

// The data folder is set through QV217R_DATA_DIR and the settings folder through --config-dir,
// both under root, as in the device tests.
CtlRun RunCtl(const std::filesystem::path& root, const std::string& args) {
  return test::RunTool("QV217R_DATA_DIR='" + (root / "data").string() +
                           "' '" QV_CTL_PATH "' --config-dir '" + (root / "settings").string() +
                           "' " + args,
                       root / "stderr");
}

TEST(CtlSkin, check_readsDataFolderOrSkinDirAndExitsByCreation) {
  const test::SkinFolder r;
  r.WriteBmp("data/skins/n.bmp", test::BmpImage::Filled(60, 40, 0x102030));
  r.Write("data/skins/a.ini", "[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=Btn1,10,20,30,10,6,0\n");
  r.WriteBmp("other/n.bmp", test::BmpImage::Filled(60, 40, 0x405060));
  r.Write("other/a.ini", "[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=Cap,1,2,3,4\n");
  r.Write("data/skins/nonormal.ini", "[SCREEN]\nNormal=gone.bmp\n");

  // A skin named without a folder is looked up in data/skins.
  const CtlRun fromData = RunCtl(r.Path(), "skin check a.ini");
  EXPECT_EQ(fromData.status, 0);
  // The columns follow from a.ini's fields 10,20,30,10,6,0. Each rectangle's right and bottom
  // edges are start plus size (10+30=40, 20+10=30). The second rectangle starts at 16, which is 10
  // plus the fifth field, 6. The fill 0x102030 prints with its bytes reversed, as 302010.
  EXPECT_EQ(fromData.out, "Btn1\t10 20 40 30\t16 20 40 30\t6 0\t302010\n");
  // The message naming scroll_arrow_up.bmp goes to stderr but does not change the exit status of
  // 0.
  EXPECT_NE(fromData.err.find("scroll_arrow_up.bmp"), std::string::npos);

  const CtlRun fromDir =
      RunCtl(r.Path(), "skin check --skin-dir '" + (r.Path() / "other").string() + "' a.ini");
  EXPECT_EQ(fromDir.status, 0);
  // With only four numbers, both rectangles are 1 2 4 6 and the last two fields print as 0 0. The
  // colour 605040 shows the image came from the --skin-dir folder, not from data/skins.
  EXPECT_EQ(fromDir.out, "Cap\t1 2 4 6\t1 2 4 6\t0 0\t605040\n");

  const CtlRun rejected = RunCtl(r.Path(), "skin check nonormal.ini");
  // A skin whose Normal image is missing fails with 1 and names that image. A missing ini also
  // gives 1, and no skin name at all gives 2.
  EXPECT_EQ(rejected.status, 1);
  EXPECT_TRUE(rejected.out.empty());
  EXPECT_NE(rejected.err.find("gone.bmp"), std::string::npos);
  EXPECT_EQ(RunCtl(r.Path(), "skin check missing.ini").status, 1);
  EXPECT_EQ(RunCtl(r.Path(), "skin check").status, 2);
}

}  // namespace
}  // namespace qv
