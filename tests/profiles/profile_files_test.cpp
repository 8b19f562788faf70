/*
 * Exercises ProfileStore over a fresh temporary settings folder. Load fills the five-slot table
 * from Default1.pro to Default5.pro, rewrites only files that were read and found damaged, and
 * applies the DPI level from the settings folder's ini to the active profile. Save writes
 * checksummed records for one slot or all of them, and Export and Import copy the current record
 * to and from other files. Further cases check that the current and active profile indexes stay
 * within the slots and that busy scopes nest.
 */
#include "profiles/profile_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "profiles/profile_files_fixture.h"
#include "support/unreadable.h"

namespace qv {
namespace {

TEST_F(ProfileFiles, load_emptyFolderWritesFiveDefaultFiles) {
  ProfileStore store(settings_);
  ASSERT_TRUE(store.Load(kAllSlots).Ok());
  for (int s = 0; s < kProfileCount; ++s) {
    // File names number slots from one: slot 0 is Default1.pro.
    EXPECT_EQ(store.ProfileFilePath(s).filename(), "Default" + std::to_string(s + 1) + ".pro");
    EXPECT_EQ(Read(store.ProfileFilePath(s)), Image(DefaultProfile(s))) << s;
    EXPECT_EQ(store.Table()[s], DefaultProfile(s)) << s;
  }
  // A fresh load also writes the DPI ini with DPI=-1.
  EXPECT_EQ(Read(settings_.folders.CurrentDpiIni()), "[Setting]\nDPI=-1\n");
}

TEST_F(ProfileFiles, load_repairsOnlyTheDamagedSlot) {
  struct Case {
    const char* name;
    std::string (*damage)(std::string image);
  };
  // A valid image is 1811 bytes, so 1810 and 1812 bytes are wrong lengths; the other rows change
  // single bytes of a full-length image.
  const Case cases[] = {
      {"missing", nullptr},
      {"1810 bytes", [](std::string i) { return i.substr(0, 1810); }},
      {"1812 bytes", [](std::string i) { return i + '\0'; }},
      {"empty", [](std::string) { return std::string(); }},
      {"checksum off by one",
       [](std::string i) {
         i[1809] = static_cast<char>(i[1809] + 1);
         return i;
       }},
      {"one byte changed",
       [](std::string i) {
         i[1728] = 1;
         return i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileStore store(settings_);
    WriteCustomFiles(store);
    const auto damaged = store.ProfileFilePath(2);
    if (c.damage != nullptr) {
      Write(damaged, c.damage(Image(Custom(2))));
    } else {
      std::filesystem::remove(damaged);
    }
    // Every slot's table entry and file is compared: slot 2 becomes the default and is rewritten,
    // while the others keep their custom bytes.
    ASSERT_TRUE(store.Load(kAllSlots).Ok());
    for (int s = 0; s < kProfileCount; ++s) {
      const ProfileRecord expected = s == 2 ? DefaultProfile(2) : Custom(s);
      EXPECT_EQ(store.Table()[s], expected) << s;
      EXPECT_EQ(Read(store.ProfileFilePath(s)), Image(expected)) << s;
    }
  }
}

// A link in the profile folder may point anywhere, perhaps at someone else's file while root
// runs the tool: load and save replace the link itself and never write to what it names.
// Only a file that was read and found wrong is repaired; one that cannot be read may hold the
// user's profile, so neither loading nor saving all five replaces it.
TEST_F(ProfileFiles, load_unreadableFileIsLeftAlone) {
  ProfileStore store(settings_);
  WriteCustomFiles(store);
  const auto locked = store.ProfileFilePath(2);
  // The checks run inside the callback and come back as one bool, which is checked below.
  const bool verdict = test::WithUnreadableFile(root_, locked, [&] {
    ProfileStore inner(settings_);
    if (!inner.Load(kAllSlots).Ok()) return false;
    if (inner.LoadedStatus(2) != ProfileFileStatus::Unreadable) return false;
    if (inner.LoadedStatus(1) != ProfileFileStatus::Valid) return false;
    if (!(inner.Table()[2] == DefaultProfile(2)) || !(inner.Table()[1] == Custom(1))) return false;
    inner.Table()[1].SetName(u"Applied");
    // Saving all slots while slot 2 could not be read must still succeed and leave the locked
    // file's custom bytes in place.
    return inner.Save(kAllSlots).Ok();
  });
  EXPECT_TRUE(verdict);
  EXPECT_EQ(Read(locked), Image(Custom(2)));
  EXPECT_EQ(ReadProfileFile(store.ProfileFilePath(1)).record->Name(), u"Applied");
}

TEST_F(ProfileFiles, load_appliesReportedLevelToActiveProfile) {
  struct Case {
    const char* dpi;
    std::uint8_t expectedLevel;
  };
  // Levels 4 and 0 from the ini replace the stored level. 6, -1 and an empty value leave the
  // stored 8.
  const Case cases[] = {{"4", 4}, {"0", 0}, {"6", 8}, {"-1", 8}, {"", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    Write(settings_.folders.CurrentDpiIni(), std::string("[Setting]\nDPI=") + c.dpi + "\n");
    settings_.activeProfile = 3;
    ProfileStore store(settings_);
    ProfileRecord stored = DefaultProfile(3);
    stored.SetSelectedLevel(8);
    std::filesystem::create_directories(settings_.folders.ProfileFolder());
    ASSERT_TRUE(WriteProfileFile(store.ProfileFilePath(3), stored));
    ASSERT_TRUE(store.Load(kAllSlots).Ok());
    EXPECT_EQ(store.CurrentProfile(), 3);
    EXPECT_EQ(store.Table()[3].SelectedLevel(), c.expectedLevel);
    EXPECT_EQ(store.Table()[0].SelectedLevel(), 1) << "only the active profile changes";
  }
}

TEST_F(ProfileFiles, load_invalidDpiValueIsReportedAfterLoading) {
  Write(settings_.folders.CurrentDpiIni(), "[Setting]\nDPI=two\n");
  ProfileStore store(settings_);
  // A DPI value that is not a number is reported with its key and value, yet the table is still
  // filled with defaults.
  const SettingsResult result = store.Load(kAllSlots);
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error().key, "DPI");
  EXPECT_EQ(result.Error().value, "two");
  EXPECT_EQ(store.Table()[4], DefaultProfile(4));
}

TEST_F(ProfileFiles, load_slotAboveFourDoesNothing) {
  ProfileStore store(settings_);
  store.SetCurrentProfile(2);
  // Slot 5 is past the last slot: Load reports success, creates no folder and leaves the current
  // profile as it was.
  ASSERT_TRUE(store.Load(5).Ok());
  EXPECT_FALSE(std::filesystem::exists(settings_.folders.ProfileFolder()));
  EXPECT_EQ(store.CurrentProfile(), 2);
}

TEST_F(ProfileFiles, save_storesChecksumAndWritesOnlyItsSlot) {
  ProfileStore store(settings_);
  ASSERT_TRUE(store.Load(kAllSlots).Ok());
  store.Table()[1].SetName(u"Edited");
  store.Table()[2].SetName(u"Unsaved");
  ASSERT_TRUE(store.Save(1));
  // Save stores the checksum in the table's record before writing, so record and file match byte
  // for byte, while slot 2's unsaved edit stays out of its file.
  EXPECT_TRUE(ChecksumVerifies(store.Table()[1]));
  EXPECT_EQ(Read(store.ProfileFilePath(1)), Image(store.Table()[1]));
  EXPECT_EQ(Read(store.ProfileFilePath(2)), Image(DefaultProfile(2)));
}

TEST_F(ProfileFiles, save_unwritableFolderFailsWithoutDamage) {
  // A file sitting where the profile folder should be makes saving fail, and that file is left as
  // it was.
  Write(settings_.folders.ProfileFolder(), "not a folder");
  ProfileStore store(settings_);
  EXPECT_FALSE(store.Save(kAllSlots));
  EXPECT_EQ(Read(settings_.folders.ProfileFolder()), "not a folder");
}

TEST_F(ProfileFiles, busy_isRestoredToWhatEachOperationFound) {
  ProfileStore store(settings_);
  EXPECT_FALSE(store.Busy());
  ASSERT_TRUE(store.Load(kAllSlots).Ok());
  EXPECT_FALSE(store.Busy());
  {
    // Save and Reset each restore the busy flag they found, so the outer scope's flag is still set
    // after both.
    ProfileStore::BusyScope download(store);
    ASSERT_TRUE(store.Save(kAllSlots));
    store.Reset(0);
    EXPECT_TRUE(store.Busy()) << "a nested save must not clear the outer flag";
  }
  EXPECT_FALSE(store.Busy());
}

TEST_F(ProfileFiles, exportImport_roundTripIsUnchanged) {
  ProfileStore store(settings_);
  ASSERT_TRUE(store.Load(kAllSlots).Ok());
  store.SetCurrentProfile(1);
  ProfileRecord& r = store.Current();
  // Non-ASCII name characters, an action copied from another slot, and a level with a negative
  // palette index check that export keeps every field.
  r.SetName(u"Shooter \u00e9\u4e2d");
  r.SetGamePath(u"/games/shooter");
  r.SetAction(3, DefaultProfile(0).Action(5));
  r.SetLevel(4, {.enabled = 0, .dpiStep = 2, .paletteIndex = -7, .customColor = 0x010203});
  const auto file = root_ / "out" / "shooter.pro";
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(store.Export(file));
  // Export stores a checksum in the current record, so the copy taken afterwards equals the
  // exported file's bytes.
  const ProfileRecord exported = store.Current();
  EXPECT_TRUE(ChecksumVerifies(exported));
  EXPECT_EQ(Read(file), Image(exported));

  store.SetCurrentProfile(4);
  EXPECT_EQ(store.Import(file), ProfileFileStatus::Valid);
  EXPECT_EQ(store.Table()[4], exported);
  // Importing into slot 4 and exporting again gives identical bytes, so the round trip changes
  // nothing in the record.
  ASSERT_TRUE(store.Export(root_ / "out" / "again.pro"));
  EXPECT_EQ(Read(root_ / "out" / "again.pro"), Read(file));
}

TEST_F(ProfileFiles, import_invalidFileChangesNothing) {
  const std::string good = Image(Custom(0));
  std::string badSum = good;
  // Flipping one bit of the last byte keeps the length right, so only the checksum check fails.
  badSum[1810] = static_cast<char>(badSum[1810] ^ 0x40);
  struct Case {
    const char* name;
    std::string content;
    ProfileFileStatus status;
  };
  const Case cases[] = {
      {"1810 bytes", good.substr(0, 1810), ProfileFileStatus::WrongLength},
      {"1812 bytes", good + 'x', ProfileFileStatus::WrongLength},
      {"empty", "", ProfileFileStatus::WrongLength},
      {"bad checksum", badSum, ProfileFileStatus::BadChecksum},
  };
  ProfileStore store(settings_);
  ASSERT_TRUE(store.Load(kAllSlots).Ok());
  const ProfileTable before = store.Table();
  for (const Case& c : cases) {
    const auto file = root_ / "import.pro";
    Write(file, c.content);
    EXPECT_EQ(store.Import(file), c.status) << c.name;
    EXPECT_EQ(store.Table(), before) << c.name;
  }
  EXPECT_EQ(store.Import(root_ / "absent.pro"), ProfileFileStatus::Missing);
  // A folder read as a profile file gives Unreadable, not Missing.
  EXPECT_EQ(store.Import(root_), ProfileFileStatus::Unreadable) << "a folder is no profile";
  EXPECT_EQ(store.Table(), before);
}

TEST_F(ProfileFiles, currentProfile_startsAtActiveAndStaysASlot) {
  settings_.activeProfile = 3;
  ProfileStore store(settings_);
  EXPECT_EQ(store.CurrentProfile(), 3);
  // Indexes outside 0 to 4 are ignored, not clamped, so the current profile stays 3.
  for (int slot : {-1, 5, 100}) {
    store.SetCurrentProfile(slot);
    EXPECT_EQ(store.CurrentProfile(), 3) << slot;
  }
}

TEST_F(ProfileFiles, setActiveProfile_writesCurrentProfileKey) {
  ASSERT_TRUE(LoadSettings(settings_).Ok());
  ProfileStore store(settings_);
  store.SetCurrentProfile(3);
  // With -1 the active profile is taken from the current one, 3, and is written to the config ini
  // as CurrentProfile=3.
  ASSERT_TRUE(store.SetActiveProfile(-1));
  EXPECT_EQ(store.ActiveProfile(), 3);
  EXPECT_NE(Read(settings_.folders.ConfigIni()).find("CurrentProfile=3\n"), std::string::npos);
}

// A save killed at any moment leaves the old file or the new one.
}  // namespace
}  // namespace qv
