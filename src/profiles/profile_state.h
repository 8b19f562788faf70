#pragma once
// The profiles as the device link sees them: the records, the slot being edited and the slot
// applied to the mouse, the busy flag, and the DPI level the mouse last reported. The profile
// store implements it; the link needs nothing else of the store.

#include "profiles/profile_record.h"

namespace qv {

class ProfileState {
 public:
  virtual ~ProfileState() = default;

  // The record of slot 0..4; nullptr for any other slot.
  [[nodiscard]] virtual ProfileRecord* Record(int slot) = 0;
  [[nodiscard]] virtual int CurrentProfile() const = 0;
  [[nodiscard]] virtual int ActiveProfile() const = 0;

  // True while profiles are loaded, saved, reset or downloaded; device reports then leave the
  // records alone.
  [[nodiscard]] virtual bool Busy() const = 0;
  virtual void SetBusy(bool busy) = 0;

  // 0..5, or -1 when the mouse has reported none yet.
  [[nodiscard]] virtual int LastReportedDpi() const = 0;
  virtual void SetLastReportedDpi(int level) = 0;

  // Holds the busy flag for its lifetime. Scopes nest: each restores the value it found.
  class BusyScope {
   public:
    explicit BusyScope(ProfileState& state) : state_(state), previous_(state.Busy()) {
      state_.SetBusy(true);
    }
    ~BusyScope() { state_.SetBusy(previous_); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    ProfileState& state_;
    bool previous_;
  };

 protected:
  ProfileState() = default;
  ProfileState(const ProfileState&) = default;
  ProfileState& operator=(const ProfileState&) = default;
};

}  // namespace qv
