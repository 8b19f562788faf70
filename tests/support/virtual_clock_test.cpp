#include "support/virtual_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/event_loop_contract.h"

namespace qv::test {
namespace {

struct VirtualLoop {
  static std::unique_ptr<EventLoop> Make() { return std::make_unique<VirtualClock>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Virtual, EventLoopContract, VirtualLoop);
// Waking from another thread and sleeping while idle are for loops in real time only.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealTimeEventLoopContract);

// Beyond the contract, virtual time is exact and knows when nothing is left to happen.

TEST(VirtualClock, wait_timeout_fires_at_exact_deadline) {
  VirtualClock clock;
  auto timer = clock.CreateTimer();
  bool expired = false;
  timer->SetInterval(3000);
  timer->SetHandler([&] {
    timer->Stop();
    expired = true;
  });
  timer->Start();
  EXPECT_TRUE(clock.WaitUntil([&] { return expired; }));
  EXPECT_EQ(clock.NowMs(), 3000);
  EXPECT_FALSE(timer->Running());
}

TEST(VirtualClock, events_run_in_deadline_order_and_restart_rearms) {
  VirtualClock clock;
  std::vector<int> order;
  auto slow = clock.CreateTimer();
  auto fast = clock.CreateTimer();
  slow->SetInterval(100);
  fast->SetInterval(30);
  slow->SetHandler([&] {
    order.push_back(100);
    slow->Stop();
  });
  fast->SetHandler([&] { order.push_back(static_cast<int>(clock.NowMs())); });
  slow->Start();
  fast->Start();
  clock.At(50, [&] { slow->Start(); });  // restarting moves the deadline to 150
  clock.Advance(160);
  EXPECT_EQ(order, (std::vector<int>{30, 60, 90, 120, 100, 150}));
  EXPECT_EQ(clock.NowMs(), 160);
}

TEST(VirtualClock, wait_gives_up_when_nothing_can_happen) {
  VirtualClock clock;
  EXPECT_FALSE(clock.WaitUntil([] { return false; }));
  bool posted = false;
  clock.Post([&] { posted = true; });
  EXPECT_TRUE(clock.WaitUntil([&] { return posted; }));
  clock.Terminate();
  EXPECT_FALSE(clock.WaitUntil([] { return false; }));
}

}  // namespace
}  // namespace qv::test
