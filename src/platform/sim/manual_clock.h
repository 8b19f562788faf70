#pragma once
// An EventLoop in simulated time: timers fire in deadline order and time jumps straight to the
// next deadline when nothing else is pending. Lets the command-line tool run a download against
// the simulated receiver without waiting out its pauses.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/event_loop.h"

namespace qv {

class ManualClock final : public EventLoop {
 public:
  ManualClock();
  ~ManualClock() override;

  std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  bool WaitUntil(const std::function<bool()>& done) override;
  void Run() override;
  void Terminate() override { terminating_ = true; }
  bool Terminating() const override { return terminating_; }
  void Sleep(int ms) override;
  std::int64_t NowMs() const override { return now_; }

  // Driving the clock by hand.
  // Runs everything due up to now + ms, in order, and leaves the clock at now + ms.
  void Advance(std::int64_t ms);
  // Runs posted tasks and due timers without moving the clock.
  void RunPending();
  // Schedules a plain callback at now + ms (no Timer object needed).
  void At(std::int64_t delayMs, std::function<void()> task);
  void ResetTerminating() { terminating_ = false; }

 private:
  friend class ManualTimer;
  struct Entry {
    std::function<void()> task;
    std::uint64_t owner = 0;  // timer id, 0 for plain callbacks
  };
  std::uint64_t Schedule(std::int64_t at, std::uint64_t owner, std::function<void()> task);
  void Cancel(std::uint64_t owner);
  bool RunPosted();
  // Runs the earliest entry due at or before `limit`; moves the clock to its time.
  bool RunNextDue(std::int64_t limit);

  std::int64_t now_ = 0;
  bool terminating_ = false;
  std::uint64_t nextId_ = 1;
  std::multimap<std::pair<std::int64_t, std::uint64_t>, Entry> queue_;  // (time, seq) -> entry
  std::uint64_t seq_ = 0;
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace qv
