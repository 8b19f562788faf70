#pragma once
// The profile state over plain fields of a test, so that a test sets and reads them directly.

#include "profiles/profile_state.h"

namespace qv::test {

class FieldProfileState final : public ProfileState {
 public:
  FieldProfileState(ProfileTable& profiles, int& current, int& active, bool& busy, int& lastDpi)
      : profiles_(profiles), current_(current), active_(active), busy_(busy), lastDpi_(lastDpi) {}

  ProfileRecord* Record(int slot) override {
    if (slot < 0 || slot >= kProfileCount) return nullptr;
    return &profiles_[static_cast<std::size_t>(slot)];
  }
  int CurrentProfile() const override { return current_; }
  int ActiveProfile() const override { return active_; }
  bool Busy() const override { return busy_; }
  void SetBusy(bool busy) override { busy_ = busy; }
  int LastReportedDpi() const override { return lastDpi_; }
  void SetLastReportedDpi(int level) override { lastDpi_ = level; }

 private:
  ProfileTable& profiles_;
  int& current_;
  int& active_;
  bool& busy_;
  int& lastDpi_;
};

}  // namespace qv::test
