// The command-line tool's loop against the contract every EventLoop keeps.

#include "platform/linux/poll_event_loop.h"

#include <memory>
#include <vector>

#include "support/event_loop_contract.h"

namespace qv::test {
namespace {

struct PollLoop {
  static std::unique_ptr<EventLoop> Make() { return std::make_unique<PollEventLoop>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Poll, EventLoopContract, PollLoop);
INSTANTIATE_TYPED_TEST_SUITE_P(Poll, RealTimeEventLoopContract, PollLoop);

// The poll loop calls a repeating timer's own handler each time, so its state carries over.
TEST(PollEventLoop, repeating_timer_keeps_its_handler_state) {
  PollEventLoop loop;
  auto timer = loop.CreateTimer();
  std::vector<int> ticks;
  timer->SetInterval(1);
  timer->SetHandler([&ticks, count = 0]() mutable { ticks.push_back(++count); });
  timer->Start();
  EXPECT_TRUE(loop.WaitUntil([&] { return ticks.size() == 3; }));
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace qv::test
