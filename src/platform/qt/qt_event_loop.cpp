#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace qv {
namespace {

class QtTimer final : public Timer {
 public:
  QtTimer() {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [this] { Fire(); });
  }

  ~QtTimer() override {
    *alive_ = false;
    timer_->disconnect();
    timer_->stop();
    // A handler may destroy its own timer; the QTimer is still on the stack then.
    if (firing_) {
      timer_->deleteLater();
    } else {
      delete timer_;
    }
  }

  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  void SetHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  void SetInterval(int ms) override { timer_->setInterval(ms); }
  [[nodiscard]] int Interval() const override { return timer_->interval(); }
  void Start() override { timer_->start(); }
  void Stop() override { timer_->stop(); }
  [[nodiscard]] bool Running() const override { return timer_->isActive(); }

 private:
  void Fire() {
    if (!handler_) return;
    // Copied: the handler may replace itself or destroy this timer.
    auto handler = handler_;
    const auto alive = alive_;
    firing_ = true;
    handler();
    if (*alive) firing_ = false;
  }

  QTimer* timer_ = new QTimer;
  std::function<void()> handler_;
  bool firing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

QtEventLoop::QtEventLoop() {
  clock_.start();
}

QtEventLoop::~QtEventLoop() = default;

std::unique_ptr<Timer> QtEventLoop::CreateTimer() {
  return std::make_unique<QtTimer>();
}

void QtEventLoop::Post(std::function<void()> task) {
  // Queued invocations to one receiver keep their order, whichever thread posts them.
  QMetaObject::invokeMethod(&receiver_, std::move(task), Qt::QueuedConnection);
}

bool QtEventLoop::WaitUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (terminating_) return false;
    // Sleeps until at least one event arrived, then handles what is pending.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void QtEventLoop::Run() {
  if (terminating_) return;
  QEventLoop loop;
  running_ = &loop;
  // Not QCoreApplication::exec: closing the last window quits that one, and a tray program
  // lives on with no window shown.
  loop.exec();
  running_ = nullptr;
  // Also when the application was told to quit from outside: after QCoreApplication::exit no
  // nested loop runs any more.
  terminating_ = true;
}

void QtEventLoop::Terminate() {
  terminating_ = true;
  if (running_ != nullptr) running_->quit();
  // Wakes a WaitUntil that sleeps in processEvents.
  QCoreApplication::postEvent(&receiver_, new QEvent(QEvent::None));
}

void QtEventLoop::Sleep(int ms) {
  QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace qv
