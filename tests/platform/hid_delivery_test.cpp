// What both HID controllers share: the report batch between a reader thread and the loop, and
// the rule that keeps a retired device while a call into the listener is under way.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_listener_calls.h"
#include "platform/hid_report_batch.h"

namespace qv {
namespace {

using Report = HidReportBatch::Report;

Report Numbered(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
          static_cast<std::uint8_t>(n >> 16)};
}

std::uint32_t NumberOf(const Report& report) {
  return report[0] | (report[1] << 8) | (report[2] << 16);
}

// A step adds `add` reports numbered on from the last, then takes when `take` holds.
struct Step {
  std::uint32_t add;
  bool take;
};

struct BatchCase {
  const char* name;
  std::vector<Step> steps;
  std::uint32_t expectedWakes;
  // What each take returned: its first number and its size.
  std::vector<std::pair<std::uint32_t, std::size_t>> expectedTakes;
};

TEST(HidReportBatch, wakesOncePerBatchAndKeepsTheNewestInOrder) {
  constexpr auto kMax = static_cast<std::uint32_t>(kMaxPendingHidReports);
  const std::vector<BatchCase> cases = {
      {"one report", {{1, true}}, 1, {{0, 1}}},
      {"reports while one waits share its wake", {{5, true}}, 1, {{0, 5}}},
      {"a take ends the batch", {{2, true}, {3, true}}, 2, {{0, 2}, {2, 3}}},
      {"nothing waiting", {{0, true}}, 0, {{0, 0}}},
      {"at the limit nothing goes", {{kMax, true}}, 1, {{0, kMax}}},
      {"past the limit the oldest go", {{kMax + 7, true}}, 1, {{7, kMax}}},
      {"a full batch taken, the next wakes again",
       {{kMax + 1, true}, {1, true}},
       2,
       {{1, kMax}, {kMax + 1, 1}}},
  };
  for (const BatchCase& row : cases) {
    HidReportBatch batch;
    std::uint32_t next = 0;
    std::uint32_t wakes = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> takes;
    for (const Step& step : row.steps) {
      for (std::uint32_t i = 0; i < step.add; ++i) wakes += batch.Add(Numbered(next++)) ? 1 : 0;
      if (!step.take) continue;
      const auto taken = batch.Take();
      for (std::size_t k = 1; k < taken.size(); ++k) {
        ASSERT_EQ(NumberOf(taken[k]), NumberOf(taken[k - 1]) + 1) << row.name << ", in order";
      }
      takes.emplace_back(taken.empty() ? 0 : NumberOf(taken.front()), taken.size());
    }
    EXPECT_EQ(wakes, row.expectedWakes) << row.name;
    EXPECT_EQ(takes, row.expectedTakes) << row.name;
  }
}

// A reader that outruns the loop: whatever is dropped, the last report always arrives (no
// wake is lost between an Add and a Take) and nothing arrives twice or out of order.
TEST(HidReportBatch, concurrentReaderNeverLosesTheWakeForItsLastReport) {
  constexpr std::uint32_t kReports = 50000;
  HidReportBatch batch;
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  bool done = false;
  std::thread reader([&] {
    for (std::uint32_t i = 0; i < kReports; ++i) {
      if (batch.Add(Numbered(i))) {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_one();
      }
    }
  });
  std::vector<std::uint32_t> received;
  while (!done) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; }))
        << "a report waits with no wake on its way; last received "
        << (received.empty() ? std::string("none") : std::to_string(received.back()));
    --wakes;
    lock.unlock();
    for (const Report& report : batch.Take()) {
      const std::uint32_t n = NumberOf(report);
      ASSERT_TRUE(received.empty() || n > received.back()) << n;
      received.push_back(n);
    }
    done = !received.empty() && received.back() == kReports - 1;
  }
  reader.join();
  EXPECT_EQ(batch.Take().size(), 0u);
}

struct Watched {
  explicit Watched(bool& gone) : gone_(gone) {}
  ~Watched() { gone_ = true; }
  bool& gone_;
};

TEST(HidListenerCalls, retiredEntryLivesUntilTheOutermostCallReturns) {
  struct RetireCase {
    const char* name;
    int depth;  // calls under way when the entry is retired
  };
  for (const RetireCase row : {RetireCase{"outside any call", 0}, RetireCase{"in a call", 1},
                               RetireCase{"in nested calls", 3}}) {
    HidListenerCalls calls;
    bool gone = false;
    bool otherGone = false;
    std::vector<std::shared_ptr<Watched>> listed = {std::make_shared<Watched>(otherGone),
                                                    std::make_shared<Watched>(gone)};
    const Watched& entry = *listed[1];
    std::vector<std::unique_ptr<HidListenerCalls::Scope>> scopes;
    for (int i = 0; i < row.depth; ++i) {
      scopes.push_back(std::make_unique<HidListenerCalls::Scope>(calls));
    }
    EXPECT_TRUE(calls.Retire(listed, entry)) << row.name;
    ASSERT_EQ(listed.size(), 1u) << row.name << ": out of the list at once";
    while (!scopes.empty()) {
      EXPECT_FALSE(gone) << row.name << ": released with " << scopes.size() << " calls left";
      EXPECT_TRUE(calls.InCall()) << row.name;
      scopes.pop_back();
    }
    EXPECT_TRUE(gone) << row.name << ": released once no call is under way";
    EXPECT_FALSE(calls.InCall()) << row.name;
    EXPECT_FALSE(otherGone) << row.name;
    EXPECT_FALSE(calls.Retire(listed, entry)) << row.name << ": not listed any more";
  }
}

// An entry whose release retires another (a node that checks in its last device) is handled
// without touching the list being released.
TEST(HidListenerCalls, releaseThatRetiresAgainIsSafe) {
  HidListenerCalls calls;
  bool firstGone = false;
  bool secondGone = false;
  std::vector<std::shared_ptr<Watched>> listed = {std::make_shared<Watched>(secondGone)};
  struct Chained {
    Chained(HidListenerCalls& c, std::vector<std::shared_ptr<Watched>>& l, bool& g)
        : calls(c), listed(l), gone(g) {}
    HidListenerCalls& calls;
    std::vector<std::shared_ptr<Watched>>& listed;
    bool& gone;
    ~Chained() {
      gone = true;
      (void)calls.Retire(listed, *listed.front());
    }
  };
  std::vector<std::shared_ptr<Chained>> chained = {
      std::make_shared<Chained>(calls, listed, firstGone)};
  {
    HidListenerCalls::Scope scope(calls);
    ASSERT_TRUE(calls.Retire(chained, *chained.front()));
    EXPECT_FALSE(firstGone);
  }
  EXPECT_TRUE(firstGone);
  EXPECT_TRUE(secondGone);
  EXPECT_TRUE(listed.empty());
}

}  // namespace
}  // namespace qv
