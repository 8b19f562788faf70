// The description files in data/skins/ against a fresh run of the skin generator: a layout
// changed in the generator's table but not drawn again shows up here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SkinGenerator, descriptionFiles_matchTheCommittedSkin) {
  const qv::test::TempFolder folder("qv217r-skin-gen");
  const fs::path& out = folder.Path();
  const std::string command = std::string("\"") + QV217R_SKIN_GEN + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const fs::path committed = fs::path(QV217R_SOURCE_DATA_DIR) / "skins";
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(out / "skins")) {
    if (entry.path().extension() != ".ini") continue;
    ++compared;
    EXPECT_EQ(ReadText(entry.path()), ReadText(committed / entry.path().filename()))
        << entry.path().filename() << " differs: run scripts/gen-skin";
  }
  EXPECT_EQ(compared, 10);
}

}  // namespace
