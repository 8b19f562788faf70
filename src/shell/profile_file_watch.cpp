/*
 * Decides what to do with a profile file another program changed by comparing its bytes with
 * known_, the bytes last agreed between disk and memory, and with the slot's record in memory.
 * Known must run after the program loads or writes a slot, so that its own writes are recognised
 * and ignored.
 */
#include "shell/profile_file_watch.h"

#include "base/utf8_path.h"

namespace qv {

// kAllSlots refreshes every slot, any other valid slot only that one, and an out-of-range value
// none.
void ProfileFileWatch::Known(int slot) {
  for (int s = 0; s < kProfileCount; ++s) {
    if (slot != kAllSlots && s != slot) continue;
    const auto index = static_cast<std::size_t>(s);
    known_[index] = profiles_.Table()[index];
    newer_[index] = false;
  }
}

int ProfileFileWatch::SlotOf(const std::string& name) const {
  for (int slot = 0; slot < kProfileCount; ++slot) {
    if (Utf8FromPath(profiles_.ProfileFilePath(slot).filename()) == name) return slot;
  }
  return -1;
}

ProfileFileWatch::Outcome ProfileFileWatch::FileChanged(const std::string& name) {
  const int slot = SlotOf(name);
  if (slot < 0) return {};
  // A file still being copied, or damaged, is not taken: its completion is told again.
  const ProfileFileRead read = ReadProfileFile(profiles_.ProfileFilePath(slot));
  if (!read.record) return {};
  const auto index = static_cast<std::size_t>(slot);
  ProfileRecord& record = profiles_.Table()[index];
  // The program's own write, or a copy of what it holds.
  if (read.record->Bytes() == known_[index].Bytes()) return {};
  if (read.record->Bytes() == record.Bytes()) {
    Known(slot);
    return {};
  }
  // The slot is unedited since the last agreement, so the disk's version replaces it.
  if (record.Bytes() == known_[index].Bytes()) {
    record = *read.record;
    Known(slot);
    return {.change = Change::Reloaded, .slot = slot};
  }
  // Both sides changed: the edits stay, and NewerOnDisk reports the slot until Known runs for it.
  newer_[index] = true;
  return {.change = Change::Kept, .slot = slot};
}

bool ProfileFileWatch::NewerOnDisk(int slot) const {
  return slot >= 0 && slot < kProfileCount && newer_[static_cast<std::size_t>(slot)];
}

}  // namespace qv
