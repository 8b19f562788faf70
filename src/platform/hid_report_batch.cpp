/*
 * Both calls hold one mutex; Add drops the oldest report at the cap, and Take swaps the whole
 * vector out, leaving it empty.
 */
#include "platform/hid_report_batch.h"

#include <utility>

namespace qv {

bool HidReportBatch::Add(Report report) {
  std::lock_guard lock(mutex_);
  if (pending_.size() >= kMaxPendingHidReports) pending_.erase(pending_.begin());
  pending_.push_back(std::move(report));
  return pending_.size() == 1;
}

std::vector<HidReportBatch::Report> HidReportBatch::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

}  // namespace qv
