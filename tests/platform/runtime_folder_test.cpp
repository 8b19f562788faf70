/*
 * Tests how PrivateRuntimeFolder picks a private folder from its inputs. It takes the runtime dir
 * when that is absolute and mode 0700. Otherwise it takes `<tempDir>/qv-<uid>`, made with mode
 * 0700. If that temp path is open to others, a link, a file or owned by another user, it takes
 * `<home>/.cache/qv-runtime`. With no usable home it gives nothing. Each test builds its own
 * `run`, `tmp` and `home` tree under the system temp folder and removes it afterwards.
 */
#include "platform/linux/runtime_folder.h"
#include "support/needs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

class RuntimeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps parallel runs apart, and remove_all clears anything a
    // crashed earlier run left behind.
    root_ = fs::temp_directory_path() / ("runtime_folder_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* sub : {"run", "tmp", "home"}) fs::create_directories(root_ / sub);
    ::chmod((root_ / "run").c_str(), 0700);
    // `run` is set to 0700 beforehand, so the first check of the choice test sees an acceptable
    // runtime dir.
    in_.xdgRuntimeDir = (root_ / "run").string();
    in_.tempDir = (root_ / "tmp").string();
    in_.home = (root_ / "home").string();
    in_.uid = ::geteuid();
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string TempChoice() const { return in_.tempDir + "/qv-" + std::to_string(in_.uid); }
  std::string HomeChoice() const { return in_.home + "/.cache/qv-runtime"; }
  // Uses lstat, so a symlink reports its own mode rather than its target's. The sentinel 01000 for
  // a missing path can never equal 0700.
  static unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
  }

  fs::path root_;
  RuntimeFolderInputs in_;
};

TEST_F(RuntimeFolder, choice_privateRuntimeDirFirstThenOwnTempFolder) {
  EXPECT_EQ(PrivateRuntimeFolder("qv", in_), in_.xdgRuntimeDir);
  // An empty and a relative runtime dir are both passed over for the temp choice.
  for (const char* runtime : {"", "relative/run"}) {
    in_.xdgRuntimeDir = runtime;
    EXPECT_EQ(PrivateRuntimeFolder("qv", in_), TempChoice()) << runtime;
  }
  in_.xdgRuntimeDir = (root_ / "run").string();
  ::chmod(in_.xdgRuntimeDir.c_str(), 0755);
  // The same folder at 0755 is now rejected, and the temp folder the function creates must come
  // out as 0700.
  EXPECT_EQ(PrivateRuntimeFolder("qv", in_), TempChoice()) << "a runtime dir open to others";
  EXPECT_EQ(Mode(TempChoice()), 0700u);
}

// Whoever makes the fixed name in the shared temporary folder first must not be able to
// switch the single-instance guard off: a folder we cannot vouch for is passed over for one
// under our own home.
TEST_F(RuntimeFolder, choice_tempFolderNotOursFallsBackToHome) {
  // With no runtime dir the temp folder is the first candidate, so each prepared case decides
  // between temp and home.
  in_.xdgRuntimeDir.clear();
  struct Case {
    const char* name;
    void (*prepare)(const std::string& path, const fs::path& root);
  };
  const Case cases[] = {
      {"open to others",
       [](const std::string& p, const fs::path&) {
         ::mkdir(p.c_str(), 0777);
         ::chmod(p.c_str(), 0777);
       }},
      {"a link to a private folder",
       [](const std::string& p, const fs::path& root) {
         fs::create_directories(root / "other");
         ::chmod((root / "other").c_str(), 0700);
         fs::create_directory_symlink(root / "other", p);
       }},
      {"a file",
       [](const std::string& p, const fs::path&) { (void)::close(::creat(p.c_str(), 0600)); }},
  };
  // Each case starts with neither the temp choice nor `.cache` present, so the home folder is
  // freshly created and its 0700 mode is the function's doing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(TempChoice());
    fs::remove_all(in_.home + "/.cache");
    c.prepare(TempChoice(), root_);
    EXPECT_EQ(PrivateRuntimeFolder("qv", in_), HomeChoice());
    EXPECT_EQ(Mode(HomeChoice()), 0700u);
  }
}

TEST_F(RuntimeFolder, choice_tempFolderOfAnotherUserIsNotUsed) {
  // Handing the folder to uid and gid 65534 needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) QV_NEEDS("making a folder of another user needs root");
  in_.xdgRuntimeDir.clear();
  ASSERT_EQ(::mkdir(TempChoice().c_str(), 0700), 0);
  ASSERT_EQ(::chown(TempChoice().c_str(), 65534, 65534), 0);
  EXPECT_EQ(PrivateRuntimeFolder("qv", in_), HomeChoice());
}

TEST_F(RuntimeFolder, choice_noneWhenNothingPrivateCanBeHad) {
  // The temp candidate is made unusable up front, so every home value below is the last resort and
  // must yield nothing.
  in_.xdgRuntimeDir.clear();
  ::mkdir(TempChoice().c_str(), 0777);
  ::chmod(TempChoice().c_str(), 0777);
  for (const char* home : {"", "relative", "/nonexistent-home-of-nobody"}) {
    in_.home = home;
    EXPECT_FALSE(PrivateRuntimeFolder("qv", in_).has_value()) << home;
  }
}

}  // namespace
}  // namespace qv
