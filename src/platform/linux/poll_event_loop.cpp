#include "platform/linux/poll_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>

namespace qv {

class PollTimer final : public Timer {
 public:
  PollTimer(PollEventLoop& loop, std::uint64_t id) : loop_(loop), id_(id) { loop_.Register(this); }
  ~PollTimer() override { loop_.Unregister(this); }

  void SetHandler(std::function<void()> handler) override {
    handler_ = std::make_shared<std::function<void()>>(std::move(handler));
  }
  void SetInterval(int ms) override {
    interval_ = ms < 0 ? 0 : ms;
    if (running_) Start();
  }
  int Interval() const override { return interval_; }
  void Start() override {
    running_ = true;
    deadline_ = PollEventLoop::Clock::now() + std::chrono::milliseconds(interval_);
  }
  void Stop() override { running_ = false; }
  bool Running() const override { return running_; }

  std::uint64_t Id() const { return id_; }
  PollEventLoop::Clock::time_point Deadline() const { return deadline_; }
  // Rearms before the handler runs, so a handler that stops the timer wins.
  void Fire() {
    Start();
    // Held here, since the handler may replace itself or destroy the timer.
    const std::shared_ptr<std::function<void()>> handler = handler_;
    if (handler && *handler) (*handler)();
  }

 private:
  PollEventLoop& loop_;
  std::uint64_t id_;
  std::shared_ptr<std::function<void()>> handler_;
  int interval_ = 1000;
  bool running_ = false;
  PollEventLoop::Clock::time_point deadline_{};
};

PollEventLoop::PollEventLoop() : epoch_(Clock::now()) {
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // steady_clock is CLOCK_MONOTONIC, so its deadlines are the timerfd's absolute times.
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
}

PollEventLoop::~PollEventLoop() {
  if (wakeFd_ >= 0) close(wakeFd_);
  if (timerFd_ >= 0) close(timerFd_);
}

std::unique_ptr<Timer> PollEventLoop::CreateTimer() {
  return std::make_unique<PollTimer>(*this, nextTimerId_++);
}

void PollEventLoop::Register(PollTimer* timer) {
  timers_[timer->Id()] = timer;
}
void PollEventLoop::Unregister(PollTimer* timer) {
  timers_.erase(timer->Id());
}

void PollEventLoop::Wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  // A full counter already means a wake-up is pending, so a failed write loses nothing.
  (void)!write(wakeFd_, &one, sizeof one);
}

void PollEventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  Wake();
}

void PollEventLoop::Terminate() {
  terminating_.store(true);
  Wake();
}

bool PollEventLoop::RunPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(postedMutex_);
    batch.swap(posted_);
  }
  for (auto& task : batch) task();
  return !batch.empty();
}

bool PollEventLoop::FireOneDueTimer() {
  const auto now = Clock::now();
  PollTimer* earliest = nullptr;
  for (const auto& [id, timer] : timers_) {
    if (!timer->Running() || timer->Deadline() > now) continue;
    if (earliest == nullptr || timer->Deadline() < earliest->Deadline()) earliest = timer;
  }
  if (earliest == nullptr) return false;
  earliest->Fire();
  return true;
}

namespace {

timespec ToTimespec(std::chrono::nanoseconds ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
  t.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
  return t;
}

void Drain(const pollfd& fd) {
  if ((fd.revents & POLLIN) == 0) return;
  std::uint64_t count = 0;
  (void)!read(fd.fd, &count, sizeof count);
}

}  // namespace

void PollEventLoop::SleepUntilNextEvent() {
  std::optional<Clock::time_point> next;
  for (const auto& [id, timer] : timers_) {
    if (timer->Running() && (!next || timer->Deadline() < *next)) next = timer->Deadline();
  }
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {timerFd_, POLLIN, 0}};
  nfds_t count = wakeFd_ >= 0 ? 1 : 0;
  timespec timeout{};
  timespec* timeoutPtr = nullptr;
  if (next && timerFd_ >= 0 && wakeFd_ >= 0) {
    itimerspec at{};
    // Zero would disarm the timer: a deadline at the clock's start is as good as one ns later.
    const auto since =
        std::max(std::chrono::nanoseconds(1),
                 std::chrono::duration_cast<std::chrono::nanoseconds>(next->time_since_epoch()));
    at.it_value = ToTimespec(since);
    if (timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &at, nullptr) == 0) {
      count = 2;
      next.reset();
    }
  }
  if (next) {
    const auto wait = std::max(Clock::duration::zero(), *next - Clock::now());
    timeout = ToTimespec(std::chrono::duration_cast<std::chrono::nanoseconds>(wait));
    timeoutPtr = &timeout;
  }
  if (ppoll(fds, count, timeoutPtr, nullptr) > 0) {
    for (nfds_t i = 0; i < count; ++i) Drain(fds[i]);
  }
}

bool PollEventLoop::WaitUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (terminating_.load()) return false;
    if (RunPosted() || FireOneDueTimer()) continue;
    SleepUntilNextEvent();
  }
  return true;
}

void PollEventLoop::Run() {
  (void)WaitUntil([this] { return terminating_.load(); });
}

void PollEventLoop::Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t PollEventLoop::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch_).count();
}

}  // namespace qv
