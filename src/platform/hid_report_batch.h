#pragma once
// Input reports on their way from a HID reader thread to the event loop's thread. The loop is
// woken once per batch, not once per report: a mouse that sends thousands a second would
// otherwise fill the loop's queue faster than it is drained, ahead of the user's clicks. Like
// the system's own report buffer, the oldest reports go when the loop falls far behind.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qv {

// Reports read but not yet taken by the loop; beyond this the oldest are dropped.
inline constexpr std::size_t kMaxPendingHidReports = 1024;

class HidReportBatch {
 public:
  using Report = std::vector<std::uint8_t>;

  // From the reader's thread. True when the loop must be woken to take this report: it is the
  // first since the last Take, so no wake is on its way yet.
  [[nodiscard]] bool Add(Report report);
  // From the loop's thread: every report waiting, oldest first.
  [[nodiscard]] std::vector<Report> Take();

 private:
  std::mutex mutex_;
  std::vector<Report> pending_;
};

}  // namespace qv
