// The folder watch on inotify: a file copied in is told once it is complete, one renamed in
// when it arrives, each by name on the loop's thread; other folders' files are not.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/inotify_folder_watch.h"
#include "platform/linux/poll_event_loop.h"
#include "support/temp_folder.h"

namespace qv::linux_os {
namespace {

class InotifyFolderWatchTest : public ::testing::Test {
 protected:
  // Runs the loop until `count` names arrived or `ms` passed.
  std::vector<std::string> NamesAfter(std::size_t count, int ms = 2000) {
    auto deadline = loop_.CreateTimer();
    bool expired = false;
    deadline->SetInterval(ms);
    deadline->SetHandler([&] { expired = true; });
    deadline->Start();
    (void)loop_.WaitUntil([&] { return expired || names_.size() >= count; });
    return std::exchange(names_, {});
  }

  test::TempFolder folder_{"qv-folder-watch"};
  test::TempFolder elsewhere_{"qv-folder-watch-other"};
  PollEventLoop loop_;
  std::vector<std::string> names_;
  std::thread::id loopThread_ = std::this_thread::get_id();
};

TEST_F(InotifyFolderWatchTest, filesWrittenOrMovedIn_areToldByName) {
  ASSERT_TRUE(loop_.Valid());
  InotifyFolderWatch watch(loop_);
  ASSERT_TRUE(watch.Start(folder_.Path(), [this](const std::string& name) {
    EXPECT_EQ(std::this_thread::get_id(), loopThread_);
    names_.push_back(name);
  }));

  // A copy still open is not told; closed, it is.
  {
    std::ofstream copy(folder_.Path() / "Default3.pro", std::ios::binary);
    copy << "part";
    copy.flush();
    EXPECT_TRUE(NamesAfter(1, 300).empty());
  }
  EXPECT_EQ(NamesAfter(1), std::vector<std::string>{"Default3.pro"});

  // A file replaced in one step, as sync tools and this program write.
  std::ofstream(elsewhere_.Path() / "new.pro") << "whole";
  std::filesystem::rename(elsewhere_.Path() / "new.pro", folder_.Path() / "Default4.pro");
  EXPECT_EQ(NamesAfter(1), std::vector<std::string>{"Default4.pro"});

  // Another folder's files are not this watch's.
  std::ofstream(elsewhere_.Path() / "Default5.pro") << "whole";
  EXPECT_TRUE(NamesAfter(1, 300).empty());
}

TEST_F(InotifyFolderWatchTest, missingFolder_cannotBeWatched) {
  InotifyFolderWatch watch(loop_);
  EXPECT_FALSE(watch.Start(folder_.Path() / "absent", [](const std::string&) {}));
}

}  // namespace
}  // namespace qv::linux_os
