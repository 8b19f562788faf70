// The profile files under the process and link rules of Linux: a writer killed midway, and
// links in the profile folder.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "profiles/profile_files_fixture.h"

namespace qv {
namespace {

// Each case rebuilds the profile folder with custom files and replaces slot 2 with a symbolic
// link. Load reads through the link and keeps the target's record only when it is a valid profile.
// Save then puts a regular file in place of the link and leaves the target's bytes, or its
// absence, as they were.
TEST_F(ProfileFiles, load_linkInProfileFolderIsReplacedNotWrittenThrough) {
  const std::string outsideText = "someone else's file\n";
  const std::string validElsewhere = Image(Custom(2));
  struct Case {
    const char* name;
    std::string target;  // content of the link's target; empty: a dangling link
    bool targetValid;
  };
  const Case cases[] = {
      {"link to a file that is no profile", outsideText, false},
      {"link to a valid profile", validElsewhere, true},
      {"dangling link", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's files, link and target.
    std::filesystem::remove_all(root_);
    ProfileStore store(settings_);
    WriteCustomFiles(store);
    const auto target = root_ / "elsewhere" / "file";
    if (!c.target.empty()) Write(target, c.target);
    const auto link = store.ProfileFilePath(2);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);

    ASSERT_TRUE(store.Load(kAllSlots).Ok());
    EXPECT_EQ(store.Table()[2], c.targetValid ? Custom(2) : DefaultProfile(2));
    ASSERT_TRUE(store.Save(kAllSlots));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(link), Image(store.Table()[2]));
    if (c.target.empty()) {
      EXPECT_FALSE(std::filesystem::exists(target));
    } else {
      EXPECT_EQ(Read(target), c.target);
    }
  }
}

// A repair that cannot be written (the profile folder is a link to nowhere) is reported, and a
// later load that repairs starts afresh.
TEST_F(ProfileFiles, load_failedRepairIsReported) {
  ProfileStore store(settings_);
  const std::filesystem::path profileFolder = settings_.folders.ProfileFolder();
  std::filesystem::create_directories(profileFolder.parent_path());
  // The profile folder is a link to a folder that does not exist, so writing repair files fails.
  // Loading still succeeds with defaults, and the failure names slot 0's file.
  std::filesystem::create_directory_symlink(root_ / "gone", profileFolder);
  ASSERT_TRUE(store.Load(kAllSlots).Ok()) << "the profiles themselves are loaded";
  ASSERT_FALSE(store.RepairResult());
  EXPECT_EQ(store.RepairResult().Failure().file, store.ProfileFilePath(0));
  EXPECT_EQ(store.Table()[0], DefaultProfile(0));

  // With the link gone, the next load can create the folder and write defaults, and its repair
  // result no longer carries the earlier failure.
  std::filesystem::remove(profileFolder);
  ASSERT_TRUE(store.Load(kAllSlots).Ok());
  EXPECT_TRUE(store.RepairResult());
  EXPECT_EQ(Read(store.ProfileFilePath(4)), Image(DefaultProfile(4)));
}

TEST_F(ProfileFiles, save_killedMidwayLeavesWholeFile) {
  const ProfileRecord first = Custom(0);
  ProfileRecord second = Custom(0);
  // The long game path makes the second record differ from the first, so the file's content shows
  // which write finished last.
  second.SetGamePath(std::u16string(400, u'z'));
  StoreChecksum(second);
  {
    ProfileStore store(settings_);
    store.Table()[0] = first;
    ASSERT_TRUE(store.Save(0));
  }
  for (int round = 0; round < 8; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ProfileStore store(settings_);
      // The child alternates the two records in an endless loop and is stopped only by SIGKILL, so
      // it never returns into the test framework.
      for (unsigned i = 0;; ++i) {
        store.Table()[0] = (i % 2 == 0) ? second : first;
        (void)store.Save(0);
      }
    }
    // The delay changes each round, so the kill lands at different moments of a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ProfileStore store(settings_);
    const ProfileFileRead read = ReadProfileFile(store.ProfileFilePath(0));
    ASSERT_EQ(read.status, ProfileFileStatus::Valid) << "round " << round;
    // After each kill the file must hold one whole, checksum-valid record, either the old one or
    // the new one.
    EXPECT_TRUE(*read.record == first || *read.record == second) << "round " << round;
  }
  // The killed writers' temporary files go with the next write to the folder; a living
  // writer's stays.
  const pid_t gone = ::fork();
  // A child that exits at once gives a pid whose process has ended, used to name a leftover
  // temporary file.
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const auto folder = settings_.folders.ProfileFolder();
  Write(folder / ("Default3.pro.tmp" + std::to_string(gone) + "-4"), "half");
  const auto living = folder / ("Default3.pro.tmp" + std::to_string(::getpid()) + "-999999");
  Write(living, "in progress");
  ProfileStore store(settings_);
  // Saving slot 1, a different file, is enough to remove the ended writer's temporary file from
  // the folder.
  ASSERT_TRUE(store.Save(1));
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path() == living) continue;
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(std::filesystem::exists(living));
}

}  // namespace
}  // namespace qv
