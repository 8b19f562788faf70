#pragma once
// What each profile file held when this program last read or wrote it, so that a change by
// another program (a copy into the folder, a sync tool) is told apart from the program's own
// writes and from the window's edits.

#include <array>
#include <string>

#include "profiles/profile_files.h"

namespace qv {

class ProfileFileWatch {
 public:
  explicit ProfileFileWatch(ProfileStore& profiles) : profiles_(profiles) {}

  // The table's record of `slot` (of all five for kAllSlots) is what its file holds: it was
  // just loaded or saved.
  void Known(int slot);

  enum class Change {
    None,      // not a profile file, not a valid one, or what the program knows already
    Reloaded,  // the slot was not edited and took the file's profile
    Kept,      // the slot was edited: its edits stay, and its next save replaces a newer file
  };
  struct Outcome {
    Change change = Change::None;
    int slot = -1;
  };
  // The file `name` of the profile folder was written or moved in.
  [[nodiscard]] Outcome FileChanged(const std::string& name);
  // Whether the slot's file changed on disk after the window edited the slot; until Known.
  [[nodiscard]] bool NewerOnDisk(int slot) const;

 private:
  [[nodiscard]] int SlotOf(const std::string& name) const;

  ProfileStore& profiles_;
  ProfileTable known_{};
  std::array<bool, kProfileCount> newer_{};
};

}  // namespace qv
