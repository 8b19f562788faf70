#pragma once
// The application's event loop on Qt: precise timers, waits in nested event loops that sleep
// until the next event, and tasks posted from any thread.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include <memory>

#include "platform/event_loop.h"

namespace qv {

class QtEventLoop final : public EventLoop {
 public:
  // Needs a QCoreApplication; the loop belongs to the thread that creates it.
  QtEventLoop();
  ~QtEventLoop() override;

  [[nodiscard]] std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  [[nodiscard]] bool WaitUntil(const std::function<bool()>& done) override;
  void Run() override;
  void Terminate() override;
  [[nodiscard]] bool Terminating() const override { return terminating_; }
  void Sleep(int ms) override;
  [[nodiscard]] std::int64_t NowMs() const override { return clock_.elapsed(); }

 private:
  // Lives in the loop's thread; posted tasks are queued to it.
  QObject receiver_;
  QElapsedTimer clock_;
  QEventLoop* running_ = nullptr;
  bool terminating_ = false;
};

}  // namespace qv
