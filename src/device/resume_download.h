#pragma once
// After the system wakes, the mouse may have lost the profile: the arrival's download runs
// again once the receiver has settled. Waking often unplugs and replugs the receiver as well;
// the arrival then downloads by itself, and the resume adds nothing to it.

#include <cstdint>
#include <memory>

#include "device/device_link.h"
#include "platform/event_loop.h"

namespace qv {

class ResumeDownload {
 public:
  // Long enough for a receiver that re-enumerates on resume to have gone and come back.
  static constexpr int kSettleMs = 2000;

  ResumeDownload(EventLoop& loop, DeviceLink& link, int settleMs = kSettleMs);
  ResumeDownload(const ResumeDownload&) = delete;
  ResumeDownload& operator=(const ResumeDownload&) = delete;

  // The system has resumed; more resumes within the pause still make one download.
  void Resumed();
  [[nodiscard]] bool Pending() const { return timer_->Running(); }

 private:
  void Settled();

  EventLoop& loop_;
  DeviceLink& link_;
  int settleMs_;
  std::unique_ptr<Timer> timer_;
  std::int64_t resumedAtMs_ = 0;
};

}  // namespace qv
