#pragma once
// The event loop and its timers. All logic runs on the loop's thread; other threads hand work
// over with Post. Waits process events and sleep while nothing happens, never spin.

#include <cstdint>
#include <functional>
#include <memory>

namespace qv {

// A framework timer: once started it fires every Interval() ms until stopped. A one-shot use
// stops the timer first thing in its handler.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetHandler(std::function<void()> handler) = 0;
  virtual void SetInterval(int ms) = 0;
  [[nodiscard]] virtual int Interval() const = 0;
  // (Re)starts the countdown from now with the current interval.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  [[nodiscard]] virtual bool Running() const = 0;
};

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  [[nodiscard]] virtual std::unique_ptr<Timer> CreateTimer() = 0;

  // Queues a task for the loop's thread. Callable from any thread.
  virtual void Post(std::function<void()> task) = 0;

  // Processes events until done() holds. Returns false when it gave up first: the loop is
  // terminating, or (virtual clock) nothing is left that could ever make done() true.
  [[nodiscard]] virtual bool WaitUntil(const std::function<bool()>& done) = 0;

  // Runs until Terminate().
  virtual void Run() = 0;
  virtual void Terminate() = 0;
  [[nodiscard]] virtual bool Terminating() const = 0;

  // Blocks the loop's thread without processing events.
  virtual void Sleep(int ms) = 0;

  // Monotonic milliseconds; the epoch is the loop's own.
  [[nodiscard]] virtual std::int64_t NowMs() const = 0;
};

}  // namespace qv
