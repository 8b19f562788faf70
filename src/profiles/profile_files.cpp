/*
 * Reads and writes single profile records as files and keeps the five-slot ProfileStore table in
 * step with them. ReadImage sorts a file by type, size and bytes actually read before any record
 * is built. ReadProfileFile adds the checksum test, and WriteImage stores a fresh checksum before
 * ReplaceFileContent replaces the file. Load runs LoadSlot per slot, which records the status,
 * falls back to defaults and rewrites repairable files; Load then copies the last reported DPI
 * level into the active profile. The leaveAlone_ flags carry an unreadable-file state from Load to
 * a save of all slots until a write to that slot succeeds.
 */
#include "profiles/profile_files.h"

#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_replace.h"

namespace qv {
namespace {

bool ValidSlot(int slot) {
  return slot >= 0 && slot < kProfileCount;
}

// The slots an operation covers: all five for a negative slot, none above 4.
struct SlotRange {
  int first;
  int last;
};
// For example, -1 gives 0..4, 2 gives 2..2, and 5 gives 0..-1, an empty range that every loop over
// it skips.
SlotRange SlotsOf(int slot) {
  if (slot < 0) return {0, kProfileCount - 1};
  if (slot >= kProfileCount) return {0, -1};
  return {slot, slot};
}

// Reads exactly one record's bytes; nullopt when the file is shorter or longer or cannot be
// read. Only a regular file is opened: a device node or a pipe of that name is not a profile,
// and opening one may block or have effects of its own.
std::optional<ProfileRecord> ReadImage(const std::filesystem::path& path,
                                       ProfileFileStatus& status) {
  std::error_code ec;
  // The error_code overload does not throw. not_found is tested first because a missing path is
  // also reported with ec set.
  const auto type = std::filesystem::status(path, ec).type();
  if (type == std::filesystem::file_type::not_found) {
    status = ProfileFileStatus::Missing;
    return std::nullopt;
  }
  // status follows a symbolic link, so a link to a regular file passes. A failed query, a
  // directory or any other non-regular type ends here.
  if (ec || type != std::filesystem::file_type::regular) {
    status = ProfileFileStatus::Unreadable;
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    status = ProfileFileStatus::Unreadable;
    return std::nullopt;
  }
  if (size != ProfileRecord::kSize) {
    status = ProfileFileStatus::WrongLength;
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    status = ProfileFileStatus::Unreadable;
    return std::nullopt;
  }
  // One byte more than a record: the file may have grown since its size was taken.
  std::string buffer(ProfileRecord::kSize + 1, '\0');
  in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  if (in.bad()) {
    status = ProfileFileStatus::Unreadable;
    return std::nullopt;
  }
  // Exactly kSize bytes must arrive. Fewer means the file shrank and kSize + 1 means it grew after
  // file_size; either gives WrongLength.
  if (in.gcount() != static_cast<std::streamsize>(ProfileRecord::kSize)) {
    status = ProfileFileStatus::WrongLength;
    return std::nullopt;
  }
  ProfileRecord record;
  for (std::size_t i = 0; i < ProfileRecord::kSize; ++i) {
    record.Bytes()[i] = static_cast<std::uint8_t>(buffer[i]);
  }
  return record;
}

}  // namespace

const char* ProfileFileStatusText(ProfileFileStatus status) {
  switch (status) {
    case ProfileFileStatus::Valid:
      return "valid";
    case ProfileFileStatus::Missing:
      return "there is no such file";
    case ProfileFileStatus::Unreadable:
      return "the file cannot be read";
    case ProfileFileStatus::WrongLength:
      return "the file is not 1811 bytes long";
    case ProfileFileStatus::BadChecksum:
      return "the checksum does not match";
  }
  return "unknown";
}

ProfileFileRead ReadProfileFile(const std::filesystem::path& path) {
  ProfileFileRead result;
  auto image = ReadImage(path, result.status);
  if (!image) return result;
  if (!ChecksumVerifies(*image)) {
    result.status = ProfileFileStatus::BadChecksum;
    return result;
  }
  result.status = ProfileFileStatus::Valid;
  result.record = *image;
  return result;
}

std::optional<ProfileRecord> InspectProfileFile(const std::filesystem::path& path) {
  // The status is thrown away; this starting value only gives ReadImage somewhere to write.
  ProfileFileStatus status = ProfileFileStatus::Missing;
  return ReadImage(path, status);
}

namespace {

FileWriteResult WriteImage(const std::filesystem::path& path, ProfileRecord& record,
                           LinkRule rule) {
  // The checksum is written into the caller's record, so the in-memory profile carries it after
  // the write too.
  StoreChecksum(record);
  const std::string bytes(record.Bytes().begin(), record.Bytes().end());
  return ReplaceFileContent(path, bytes, rule);
}

}  // namespace

FileWriteResult WriteProfileFile(const std::filesystem::path& path, ProfileRecord& record) {
  return WriteImage(path, record, LinkRule::ReplaceName);
}

ProfileStore::ProfileStore(Settings& settings) : settings_(settings) {
  // Goes through SetCurrentProfile, so an out-of-range activeProfile leaves current_ at 0.
  SetCurrentProfile(settings.activeProfile);
}

ProfileRecord* ProfileStore::Record(int slot) {
  if (slot < 0 || slot >= kProfileCount) return nullptr;
  return &table_[static_cast<std::size_t>(slot)];
}

void ProfileStore::SetCurrentProfile(int slot) {
  if (ValidSlot(slot)) current_ = slot;
}

FileWriteResult ProfileStore::SetActiveProfile(int slot) {
  return qv::SetActiveProfile(settings_, slot, current_);
}

std::filesystem::path ProfileStore::ProfileFilePath(int slot) const {
  return settings_.folders.ProfileFolder() / ("Default" + std::to_string(slot + 1) + ".pro");
}

SettingsResult ProfileStore::Load(int slot) {
  BusyScope busy(*this);
  const SlotRange range = SlotsOf(slot);
  // A slot above the table returns a default SettingsResult without loading anything or touching
  // repairs_.
  if (range.first > range.last) return {};
  // Cleared on each load, so RepairResult covers only this load's rewrites.
  repairs_ = FileWriteResult();
  for (int s = range.first; s <= range.last; ++s) LoadSlot(s);
  SettingsResult dpi = LoadCurrentDpi(settings_);
  const int level = settings_.lastReportedDpi;
  const int active = settings_.activeProfile;
  // The level is copied only when the DPI load succeeded and both the level and the active slot
  // are in range. A level of kDpiLevelCount or more, or an activeProfile of -1, leaves the table
  // as loaded.
  if (dpi.Ok() && level >= 0 && level < kDpiLevelCount && ValidSlot(active)) {
    table_[static_cast<std::size_t>(active)].SetSelectedLevel(static_cast<std::uint8_t>(level));
  }
  if (ValidSlot(active)) current_ = active;
  return dpi;
}

void ProfileStore::LoadSlot(int slot) {
  const ProfileFileRead read = ReadProfileFile(ProfileFilePath(slot));
  loaded_[static_cast<std::size_t>(slot)] = read.status;
  // Set again on every load, so a file that has become readable clears the flag.
  leaveAlone_[static_cast<std::size_t>(slot)] = read.status == ProfileFileStatus::Unreadable;
  if (read.record) {
    table_[static_cast<std::size_t>(slot)] = *read.record;
    return;
  }
  // Every failed read gives the slot its defaults, an unreadable file included, before the choice
  // of whether to rewrite.
  ResetProfiles(table_, slot);
  if (read.status == ProfileFileStatus::Unreadable) return;
  // A file that cannot be repaired now is tried again at the next load.
  repairs_.Add(SaveSlot(slot));
}

ProfileFileStatus ProfileStore::LoadedStatus(int slot) const {
  return ValidSlot(slot) ? loaded_[static_cast<std::size_t>(slot)] : ProfileFileStatus::Missing;
}

FileWriteResult ProfileStore::Save(int slot) {
  BusyScope busy(*this);
  const SlotRange range = SlotsOf(slot);
  FileWriteResult all;
  for (int s = range.first; s <= range.last; ++s) {
    if (slot < 0 && leaveAlone_[static_cast<std::size_t>(s)]) continue;
    all.Add(SaveSlot(s));
  }
  return all;
}

FileWriteResult ProfileStore::SaveSlot(int slot) {
  BusyScope busy(*this);
  // The folder is ensured before each write, so a first save works even when the config folder
  // does not exist yet.
  if (!EnsureFolder(settings_.folders.ProfileFolder())) {
    return FileWriteResult(FileFailure{ProfileFilePath(slot), "the folder cannot be created"});
  }
  FileWriteResult written =
      WriteProfileFile(ProfileFilePath(slot), table_[static_cast<std::size_t>(slot)]);
  // A successful write makes the file ours again, so later saves of all slots include it.
  if (written) leaveAlone_[static_cast<std::size_t>(slot)] = false;
  return written;
}

void ProfileStore::Reset(int slot) {
  BusyScope busy(*this);
  ResetProfiles(table_, slot);
}

FileWriteResult ProfileStore::Export(const std::filesystem::path& path) {
  // A file of the user's choice: a link there is theirs to follow.
  return WriteImage(path, Current(), LinkRule::FollowLink);
}

ProfileFileStatus ProfileStore::Import(const std::filesystem::path& path) {
  const ProfileFileRead read = ReadProfileFile(path);
  // Any status other than Valid leaves Current untouched, since ReadProfileFile sets record only
  // for Valid.
  if (read.record) Current() = *read.record;
  return read.status;
}

}  // namespace qv
