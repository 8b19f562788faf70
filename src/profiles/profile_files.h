#pragma once
// The five profiles in memory with their files Default1.pro .. Default5.pro in the config/
// folder of the settings folder, and the export and import of single profiles. A profile file
// is the 1811-byte record image and nothing else.

#include <array>
#include <filesystem>
#include <optional>

#include "base/settings.h"
#include "profiles/profile_record.h"
#include "profiles/profile_state.h"

namespace qv {

enum class ProfileFileStatus {
  Valid,
  Missing,      // no such file
  Unreadable,   // there, but not a regular file or not readable: never replaced by defaults
  WrongLength,  // not exactly 1811 bytes
  BadChecksum,  // the stored checksum does not match the bytes
};

[[nodiscard]] const char* ProfileFileStatusText(ProfileFileStatus status);

struct ProfileFileRead {
  ProfileFileStatus status = ProfileFileStatus::Missing;
  std::optional<ProfileRecord> record;  // only for a valid file
};

// Checks the length before reading anything, then the checksum.
[[nodiscard]] ProfileFileRead ReadProfileFile(const std::filesystem::path& path);
// The raw image of a file of the right length whatever its checksum, for showing what a
// damaged file holds; never for use as a profile.
[[nodiscard]] std::optional<ProfileRecord> InspectProfileFile(const std::filesystem::path& path);
// Stores the record's checksum, then replaces the file in one step.
[[nodiscard]] FileWriteResult WriteProfileFile(const std::filesystem::path& path,
                                               ProfileRecord& record);

// The profile table and the slot being edited. The slot last applied to the mouse is the
// setting "CurrentProfile" and stays in Settings.
class ProfileStore final : public ProfileState {
 public:
  // The slot being edited starts as the active one, as the settings give it.
  explicit ProfileStore(Settings& settings);

  [[nodiscard]] ProfileTable& Table() { return table_; }
  [[nodiscard]] const ProfileTable& Table() const { return table_; }
  [[nodiscard]] ProfileRecord& Current() { return table_[static_cast<std::size_t>(current_)]; }
  [[nodiscard]] const ProfileRecord& Current() const {
    return table_[static_cast<std::size_t>(current_)];
  }

  [[nodiscard]] ProfileRecord* Record(int slot) override;
  [[nodiscard]] int CurrentProfile() const override { return current_; }
  // Slots outside 0..4 are ignored.
  void SetCurrentProfile(int slot);
  [[nodiscard]] int ActiveProfile() const override { return settings_.activeProfile; }
  // Makes a slot the active one and writes it to config.ini; negative means the current slot.
  [[nodiscard]] FileWriteResult SetActiveProfile(int slot);

  [[nodiscard]] bool Busy() const override { return busy_; }
  void SetBusy(bool busy) override { busy_ = busy; }
  [[nodiscard]] int LastReportedDpi() const override { return settings_.lastReportedDpi; }
  void SetLastReportedDpi(int level) override { settings_.lastReportedDpi = level; }

  [[nodiscard]] std::filesystem::path ProfileFilePath(int slot) const;

  // Loads one slot, or all five for kAllSlots (a slot above 4 does nothing). A missing or
  // invalid file gives the slot its defaults and is rewritten with them; a file that cannot be
  // read gives the slot its defaults in memory only and is left alone. Then the level last
  // reported by the mouse becomes the active profile's selected level, and the active slot
  // becomes the current one. Fails only on a currentDpi.ini value that is not an integer; the
  // profiles are loaded all the same.
  SettingsResult Load(int slot);
  // How the slot's file was found at the last load.
  [[nodiscard]] ProfileFileStatus LoadedStatus(int slot) const;
  // The rewriting of the files the last load repaired: the first that could not be written.
  [[nodiscard]] const FileWriteResult& RepairResult() const { return repairs_; }
  // Saves one slot, or all five for kAllSlots. A file that cannot be written is named in the
  // result; the other slots are still written, and the table stays as it is. Saving all five
  // leaves alone a file that could not be read at the last load: what it holds is not known, so
  // it is not ours to overwrite. A slot named on its own is written whatever it was.
  [[nodiscard]] FileWriteResult Save(int slot);
  // Resets one slot, or all five for kAllSlots, in memory only.
  void Reset(int slot);
  // Writes the current profile to a file of the user's choice.
  [[nodiscard]] FileWriteResult Export(const std::filesystem::path& path);
  // Replaces the current profile by a valid file's record; anything else changes nothing.
  [[nodiscard]] ProfileFileStatus Import(const std::filesystem::path& path);

 private:
  [[nodiscard]] FileWriteResult SaveSlot(int slot);
  void LoadSlot(int slot);

  Settings& settings_;
  ProfileTable table_{};
  std::array<ProfileFileStatus, kProfileCount> loaded_{};
  std::array<bool, kProfileCount> leaveAlone_{};  // unreadable, and not written since
  FileWriteResult repairs_;
  int current_ = 0;
  bool busy_ = false;
};

}  // namespace qv
