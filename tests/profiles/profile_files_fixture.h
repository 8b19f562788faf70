/*
 * Points a Settings' data and settings folders at two subfolders of a temporary folder made for
 * each test. It also supplies byte-exact file reads and writes, record images as raw bytes, and
 * valid custom records for filling all five profile files.
 */
#pragma once
// The profile files' tests share a settings folder of their own and a few records.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "profiles/profile_files.h"
#include "support/temp_folder.h"

namespace qv {

class ProfileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.folders.data = root_ / "data";
    settings_.folders.settings = root_ / "settings";
  }

  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::filesystem::path& p, const std::string& bytes) {
    // Parent folders are created first, so a test can write into a profile folder the store has
    // not made yet.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string Image(const ProfileRecord& r) {
    return std::string(r.Bytes().begin(), r.Bytes().end());
  }
  // A valid record that differs from every default.
  static ProfileRecord Custom(int slot) {
    ProfileRecord r = DefaultProfile(slot);
    // The name ends in the slot's digit ("Mine1" for slot 0), so custom records of different slots
    // differ from each other.
    r.SetName(u"Mine" + std::u16string(1, static_cast<char16_t>(u'1' + slot)));
    r.SetPollingRate(8);
    r.SetPointerSpeed(17);
    // The checksum is stored after the last change, so the record reads back as valid.
    StoreChecksum(r);
    return r;
  }
  void WriteCustomFiles(ProfileStore& store) {
    for (int s = 0; s < kProfileCount; ++s) Write(store.ProfileFilePath(s), Image(Custom(s)));
  }

  test::TempFolder folder_{"profile_files_test"};
  // Member initialisers run in declaration order, so folder_ exists before its path is taken here.
  const std::filesystem::path root_ = folder_.Path();
  Settings settings_;
};

}  // namespace qv
