// Replacing a file on Windows: the new content in one step, the old file kept whole on every
// failure with no temporary file left, and never a write through a link or junction where the
// caller asked for the name itself.

#include "platform/file_replace.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace qv {
namespace {

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(Win32FileReplace, replace_createsThenReplacesWholeContent) {
  test::TempFolder root("qv-replace");
  const auto file = root / "config.ini";
  ASSERT_TRUE(ReplaceFileContent(file, "first", LinkRule::ReplaceName).Ok());
  EXPECT_EQ(root.Read("config.ini"), "first");
  ASSERT_TRUE(ReplaceFileContent(file, "second, longer", LinkRule::ReplaceName).Ok());
  EXPECT_EQ(root.Read("config.ini"), "second, longer");
  EXPECT_EQ(Names(root.Path()), std::vector<std::string>{"config.ini"});
}

TEST(Win32FileReplace, replace_fileHeldOpenFailsAndKeepsOldFileWithoutTemporary) {
  test::TempFolder root("qv-replace");
  root.Write("Default1.pro", "old");
  // Another program (a backup tool, an editor) holds the file and shares it with no one.
  HANDLE held = CreateFileW((root / "Default1.pro").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const FileWriteResult result = ReplaceFileContent(root / "Default1.pro", "new");
  CloseHandle(held);
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Failure().file, root / "Default1.pro");
  EXPECT_FALSE(result.Failure().reason.empty());
  EXPECT_EQ(root.Read("Default1.pro"), "old");
  EXPECT_EQ(Names(root.Path()), std::vector<std::string>{"Default1.pro"});
}

TEST(Win32FileReplace, replace_missingFolderFailsWithTheSystemsReason) {
  test::TempFolder root("qv-replace");
  const FileWriteResult result = ReplaceFileContent(root / "gone" / "config.ini", "x");
  ASSERT_FALSE(result.Ok());
  EXPECT_FALSE(result.Failure().reason.empty());
  EXPECT_FALSE(std::filesystem::exists(root / "gone"));
}

TEST(Win32FileReplace, staleTemporaries_ofEndedWritersAreRemovedOthersKept) {
  test::TempFolder root("qv-replace");
  // Process ids are multiples of four on Windows: 3 names no process.
  root.Write("config.ini.tmp3-0", "left by a killed writer");
  const std::string mine = "config.ini.tmp" + std::to_string(GetCurrentProcessId()) + "-99";
  root.Write(mine, "being written");
  root.Write("notes.tmp", "not ours");
  EXPECT_EQ(RemoveStaleTemporaries(root.Path()), 1);
  EXPECT_FALSE(std::filesystem::exists(root / "config.ini.tmp3-0"));
  EXPECT_TRUE(std::filesystem::exists(root / mine));
  EXPECT_TRUE(std::filesystem::exists(root / "notes.tmp"));
}

// The build lays out a folder link beside the tests (Wine shows a Unix link to a folder as a
// reparse point, as Windows shows a junction): LINKED_FOLDER leads to LINK_TARGET.
TEST(Win32FileReplace, replaceName_throughFolderLinkIsRefusedAndTargetUntouched) {
  const std::filesystem::path linked = QV_TEST_LINKED_FOLDER;
  const std::filesystem::path target = QV_TEST_LINK_TARGET;
  ASSERT_NE(GetFileAttributesW(linked.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  const auto before = Names(target);
  const FileWriteResult result =
      ReplaceFileContent(linked / "Default1.pro", "planted", LinkRule::ReplaceName);
  ASSERT_FALSE(result.Ok());
  EXPECT_NE(result.Failure().reason.find("link"), std::string::npos);
  EXPECT_EQ(Names(target), before);
}

}  // namespace
}  // namespace qv
