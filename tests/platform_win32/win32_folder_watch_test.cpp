// The folder watch on ReadDirectoryChangesW: a file written into the folder or renamed into it
// is told by name on the loop's thread; other folders' files are not.

#include "platform/win32/win32_folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/win32/win32_event_loop.h"
#include "support/temp_folder.h"

namespace qv::win32 {
namespace {

class Win32FolderWatchTest : public ::testing::Test {
 protected:
  // Runs the loop until `name` arrived or `ms` passed; the names that arrived meanwhile.
  std::set<std::string> NamesUntil(const std::string& name, int ms = 3000) {
    auto deadline = loop_.CreateTimer();
    bool expired = false;
    deadline->SetInterval(ms);
    deadline->SetHandler([&] { expired = true; });
    deadline->Start();
    (void)loop_.WaitUntil([&] { return expired || names_.contains(name); });
    return std::exchange(names_, {});
  }

  test::TempFolder folder_{"qv-folder-watch"};
  test::TempFolder elsewhere_{"qv-folder-watch-other"};
  Win32EventLoop loop_;
  std::set<std::string> names_;
  std::thread::id loopThread_ = std::this_thread::get_id();
};

TEST_F(Win32FolderWatchTest, filesWrittenOrMovedIn_areToldByName) {
  ASSERT_TRUE(loop_.Valid());
  Win32FolderWatch watch(loop_);
  ASSERT_TRUE(watch.Start(folder_.Path(), [this](const std::string& name) {
    EXPECT_EQ(std::this_thread::get_id(), loopThread_);
    names_.insert(name);
  }));

  std::ofstream(folder_.Path() / "Default3.pro", std::ios::binary) << "whole";
  EXPECT_TRUE(NamesUntil("Default3.pro").contains("Default3.pro"));

  std::ofstream(elsewhere_.Path() / "new.pro") << "whole";
  std::filesystem::rename(elsewhere_.Path() / "new.pro", folder_.Path() / "Default4.pro");
  EXPECT_TRUE(NamesUntil("Default4.pro").contains("Default4.pro"));

  std::ofstream(elsewhere_.Path() / "Default5.pro") << "whole";
  EXPECT_FALSE(NamesUntil("Default5.pro", 500).contains("Default5.pro"));
}

TEST_F(Win32FolderWatchTest, missingFolder_cannotBeWatched) {
  Win32FolderWatch watch(loop_);
  EXPECT_FALSE(watch.Start(folder_.Path() / "absent", [](const std::string&) {}));
}

}  // namespace
}  // namespace qv::win32
