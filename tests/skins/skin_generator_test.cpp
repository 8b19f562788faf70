// The skin generator against the committed default skin: a layout changed in the generator's
// table but not drawn again shows up here, and so does a picture missing its 200 % sibling.

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsPicture(const fs::path& path) {
  return path.extension() == ".jpg" || path.extension() == ".bmp";
}

bool IsDouble(const fs::path& path) {
  return path.stem().string().ends_with("@2x");
}

fs::path DoubleOf(const fs::path& path) {
  return path.parent_path() / (path.stem().string() + "@2x" + path.extension().string());
}

std::set<std::string> PictureNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (IsPicture(entry.path())) names.insert(entry.path().filename().string());
  }
  return names;
}

// The generator runs once; every test reads what it wrote.
class SkinGenerator : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new qv::test::TempFolder("qv217r-skin-gen");
    const std::string command =
        std::string("\"") + QV217R_SKIN_GEN + "\" \"" + folder_->Path().string() + "\"";
    exitCode_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(exitCode_, 0) << "the skin generator failed"; }
  static fs::path Written() { return folder_->Path() / "skins"; }

  static inline qv::test::TempFolder* folder_ = nullptr;
  static inline int exitCode_ = -1;
};

TEST_F(SkinGenerator, descriptionFiles_matchTheCommittedSkin) {
  const fs::path committed = fs::path(QV217R_SOURCE_DATA_DIR) / "skins";
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(Written())) {
    if (entry.path().extension() != ".ini") continue;
    ++compared;
    EXPECT_EQ(ReadText(entry.path()), ReadText(committed / entry.path().filename()))
        << entry.path().filename() << " differs: run scripts/gen-skin";
  }
  EXPECT_EQ(compared, 10);
}

TEST_F(SkinGenerator, everyPicture_hasADoubleSizeSiblingDrawnAtThatSize) {
  int pairs = 0;
  for (const std::string& name : PictureNames(Written())) {
    const fs::path single = Written() / name;
    if (IsDouble(single)) continue;
    const QImage one(QString::fromStdString(single.string()));
    const QImage two(QString::fromStdString(DoubleOf(single).string()));
    ASSERT_FALSE(one.isNull()) << name;
    ASSERT_FALSE(two.isNull()) << DoubleOf(single).filename() << " missing or unreadable";
    EXPECT_EQ(two.size(), one.size() * 2) << name;
    ++pairs;
  }
  // Ten windows' state images, six masks, eight thumbs, six product pictures.
  EXPECT_EQ(pairs, 10 * 4 + 6 + 8 + 6);
}

// An enlarged mask is made of 2x2 blocks of one colour; one drawn at its size follows the cut
// corners' diagonals pixel by pixel, across those blocks.
TEST_F(SkinGenerator, doubleSizeMasks_areNotEnlargements) {
  int masks = 0;
  for (const std::string& name : PictureNames(Written())) {
    if (name.find("_mask@2x") == std::string::npos) continue;
    ++masks;
    const QImage mask = QImage(QString::fromStdString((Written() / name).string()))
                            .convertToFormat(QImage::Format_RGB32);
    int splitBlocks = 0;
    for (int y = 0; y + 1 < mask.height(); y += 2) {
      for (int x = 0; x + 1 < mask.width(); x += 2) {
        const QRgb p = mask.pixel(x, y);
        if (mask.pixel(x + 1, y) != p || mask.pixel(x, y + 1) != p || mask.pixel(x + 1, y + 1) != p)
          ++splitBlocks;
      }
    }
    EXPECT_GT(splitBlocks, 0) << name << " is a 1x mask enlarged";
  }
  EXPECT_EQ(masks, 6);
}

TEST_F(SkinGenerator, committedSkin_holdsEveryPictureTheGeneratorWrites) {
  const std::set<std::string> committed = PictureNames(fs::path(QV217R_SOURCE_DATA_DIR) / "skins");
  for (const std::string& name : PictureNames(Written())) {
    EXPECT_TRUE(committed.contains(name)) << name << " not committed: run scripts/gen-skin";
  }
}

}  // namespace
