#pragma once
// Timers by deadline for the event loops that keep their own (the command-line tool's): each
// timer knows its deadline, and the loop fires the earliest due one and sleeps until the next.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/event_loop.h"

namespace qv {

class DeadlineTimerSet;

class DeadlineTimer final : public Timer {
 public:
  using Clock = std::chrono::steady_clock;

  DeadlineTimer(DeadlineTimerSet& set, std::uint64_t id);
  ~DeadlineTimer() override;
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

  void SetHandler(std::function<void()> handler) override {
    handler_ = std::make_shared<std::function<void()>>(std::move(handler));
  }
  void SetInterval(int ms) override {
    interval_ = ms < 0 ? 0 : ms;
    if (running_) Start();
  }
  [[nodiscard]] int Interval() const override { return interval_; }
  void Start() override;
  void Stop() override { running_ = false; }
  [[nodiscard]] bool Running() const override { return running_; }

  [[nodiscard]] Clock::time_point Deadline() const { return deadline_; }
  // Rearms before the handler runs, so a handler that stops the timer wins.
  void Fire() {
    Start();
    // Held here, since the handler may replace itself or destroy the timer.
    const std::shared_ptr<std::function<void()>> handler = handler_;
    if (handler && *handler) (*handler)();
  }

 private:
  DeadlineTimerSet& set_;
  std::uint64_t id_;
  std::shared_ptr<std::function<void()>> handler_;
  int interval_ = 1000;
  bool running_ = false;
  Clock::time_point deadline_{};
};

// The loop's timers, in creation order (which breaks ties between equal deadlines).
class DeadlineTimerSet {
 public:
  using Clock = DeadlineTimer::Clock;

  [[nodiscard]] std::unique_ptr<Timer> Create() {
    return std::make_unique<DeadlineTimer>(*this, nextId_++);
  }

  // Fires the running timer whose deadline passed first; false when none is due.
  [[nodiscard]] bool FireOneDue() {
    const auto now = Clock::now();
    DeadlineTimer* earliest = nullptr;
    for (const auto& [id, timer] : timers_) {
      if (!timer->Running() || timer->Deadline() > now) continue;
      if (earliest == nullptr || timer->Deadline() < earliest->Deadline()) earliest = timer;
    }
    if (earliest == nullptr) return false;
    earliest->Fire();
    return true;
  }

  // Called on each start of a timer, for a loop that keeps a system timer on the next deadline.
  void SetStartedHandler(std::function<void()> handler) { started_ = std::move(handler); }

  // The earliest deadline of a running timer; none when no timer runs.
  [[nodiscard]] std::optional<Clock::time_point> NextDeadline() const {
    std::optional<Clock::time_point> next;
    for (const auto& [id, timer] : timers_) {
      if (timer->Running() && (!next || timer->Deadline() < *next)) next = timer->Deadline();
    }
    return next;
  }

 private:
  friend class DeadlineTimer;
  std::map<std::uint64_t, DeadlineTimer*> timers_;
  std::uint64_t nextId_ = 1;
  std::function<void()> started_;
};

inline DeadlineTimer::DeadlineTimer(DeadlineTimerSet& set, std::uint64_t id) : set_(set), id_(id) {
  set_.timers_[id_] = this;
}
inline DeadlineTimer::~DeadlineTimer() {
  set_.timers_.erase(id_);
}
inline void DeadlineTimer::Start() {
  running_ = true;
  deadline_ = Clock::now() + std::chrono::milliseconds(interval_);
  if (set_.started_) set_.started_();
}

}  // namespace qv
