// The application's loop against the contract every EventLoop keeps, and what only Qt's
// loop has to mind.

#include "platform/qt/qt_event_loop.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "support/event_loop_contract.h"

namespace qv::test {
namespace {

struct QtLoop {
  static std::unique_ptr<EventLoop> Make() { return std::make_unique<QtEventLoop>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, EventLoopContract, QtLoop);
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, RealTimeEventLoopContract, QtLoop);

TEST(QtEventLoop, closing_the_last_window_does_not_end_the_run) {
  QtEventLoop loop;
  QWidget window;
  window.show();
  loop.Post([&] { window.close(); });
  auto later = loop.CreateTimer();
  bool terminatedByUs = false;
  later->SetInterval(50);
  later->SetHandler([&] {
    terminatedByUs = true;
    loop.Terminate();
  });
  later->Start();
  loop.Run();
  EXPECT_TRUE(terminatedByUs);
}

}  // namespace
}  // namespace qv::test
