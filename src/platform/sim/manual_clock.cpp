/*
 * Keeps future work in a multimap keyed by (time, sequence), so entries due at the same time run
 * in the order they were scheduled. Each ManualTimer tags its entries with its own id so that they
 * can be cancelled. Tasks posted from other threads sit in a mutex-guarded deque. Every driving
 * loop runs the posted batch before the next due entry. The clock moves only to the time of the
 * entry being run, or to an explicit target.
 */
#include "platform/sim/manual_clock.h"

#include <limits>
#include <utility>

namespace qv {

class ManualTimer final : public Timer {
 public:
  ManualTimer(ManualClock& clock, std::uint64_t id) : clock_(clock), id_(id) {}
  // Cancelling on destruction matters because the scheduled lambda captures this; the clock must
  // outlive every timer it creates.
  ~ManualTimer() override { clock_.Cancel(id_); }
  void SetHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  void SetInterval(int ms) override {
    interval_ = ms;
    // A running timer restarts from the current time with the new interval.
    if (running_) Start();
  }
  int Interval() const override { return interval_; }
  void Start() override {
    // Drops any armed entry first, so a restart never leaves two deadlines.
    clock_.Cancel(id_);
    running_ = true;
    Arm();
  }
  void Stop() override {
    running_ = false;
    clock_.Cancel(id_);
  }
  bool Running() const override { return running_; }

 private:
  void Arm() {
    // For example, with the default 1000 ms interval and the clock at 500, the timer is due at
    // 1500.
    clock_.Schedule(clock_.NowMs() + interval_, id_, [this] {
      // Rearm before the handler runs, so a handler that stops the timer wins.
      Arm();
      if (handler_) handler_();
    });
  }
  ManualClock& clock_;
  std::uint64_t id_;
  std::function<void()> handler_;
  int interval_ = 1000;
  bool running_ = false;
};

ManualClock::ManualClock() = default;
ManualClock::~ManualClock() = default;

std::unique_ptr<Timer> ManualClock::CreateTimer() {
  // Ids start at 1, because 0 marks the plain callbacks scheduled by At, which no timer ever
  // cancels.
  return std::make_unique<ManualTimer>(*this, nextId_++);
}

void ManualClock::Post(std::function<void()> task) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(task));
}

std::uint64_t ManualClock::Schedule(std::int64_t at, std::uint64_t owner,
                                    std::function<void()> task) {
  // seq_ keeps growing, so two entries due at the same time run in scheduling order.
  queue_.emplace(std::make_pair(at, seq_++), Entry{std::move(task), owner});
  return owner;
}

void ManualClock::Cancel(std::uint64_t owner) {
  for (auto it = queue_.begin(); it != queue_.end();) {
    it = (it->second.owner == owner) ? queue_.erase(it) : std::next(it);
  }
}

void ManualClock::At(std::int64_t delayMs, std::function<void()> task) {
  Schedule(now_ + delayMs, 0, std::move(task));
}

bool ManualClock::RunPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(postedMutex_);
    // Swapping under the lock lets the tasks run without holding it. Tasks posted while the batch
    // runs wait for the next call.
    batch.swap(posted_);
  }
  for (auto& task : batch) task();
  return !batch.empty();
}

bool ManualClock::RunNextDue(std::int64_t limit) {
  if (queue_.empty() || queue_.begin()->first.first > limit) return false;
  // The entry is taken out before it runs, so its task can schedule or cancel entries freely. The
  // clock never moves backwards for an entry already overdue.
  auto node = queue_.extract(queue_.begin());
  if (node.key().first > now_) now_ = node.key().first;
  node.mapped().task();
  return true;
}

void ManualClock::RunPending() {
  while (RunPosted() || RunNextDue(now_)) {
  }
}

void ManualClock::Advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  while (RunPosted() || RunNextDue(target)) {
  }
  // Set even when the last task ran earlier, so the clock always ends at the target.
  now_ = target;
}

bool ManualClock::WaitUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (terminating_) return false;
    if (RunPosted()) continue;
    // Jumps to the next deadline however far it is; returns false once nothing is left to run.
    if (!RunNextDue(std::numeric_limits<std::int64_t>::max())) return false;
  }
  return true;
}

void ManualClock::Run() {
  (void)WaitUntil([this] { return terminating_; });
}

void ManualClock::Sleep(int ms) {
  // Only moves the clock; entries that fall due run at the next drive.
  now_ += ms;
}

}  // namespace qv
