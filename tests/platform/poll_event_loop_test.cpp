#include "platform/linux/poll_event_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace qv {
namespace {

TEST(PollEventLoop, timers_fire_in_deadline_order_and_not_early) {
  PollEventLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::vector<int> order;
  auto slow = loop.CreateTimer();
  auto fast = loop.CreateTimer();
  slow->SetInterval(30);
  fast->SetInterval(10);
  slow->SetHandler([&] {
    slow->Stop();
    order.push_back(30);
  });
  fast->SetHandler([&] {
    fast->Stop();
    order.push_back(10);
  });
  const std::int64_t start = loop.NowMs();
  slow->Start();
  fast->Start();
  EXPECT_TRUE(loop.WaitUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{10, 30}));
  EXPECT_GE(loop.NowMs() - start, 30);
  EXPECT_FALSE(slow->Running());
}

TEST(PollEventLoop, restarted_timer_counts_from_the_restart) {
  PollEventLoop loop;
  auto timer = loop.CreateTimer();
  auto restarter = loop.CreateTimer();
  std::int64_t firedAt = -1;
  timer->SetInterval(20);
  timer->SetHandler([&] {
    timer->Stop();
    firedAt = loop.NowMs();
  });
  restarter->SetInterval(15);
  restarter->SetHandler([&] {
    restarter->Stop();
    timer->Start();
  });
  const std::int64_t start = loop.NowMs();
  timer->Start();
  restarter->Start();
  EXPECT_TRUE(loop.WaitUntil([&] { return firedAt >= 0; }));
  EXPECT_GE(firedAt - start, 35);
}

TEST(PollEventLoop, post_from_another_thread_wakes_the_wait) {
  PollEventLoop loop;
  bool ran = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loop.Post([&] { ran = true; });
  });
  // No timer runs: only the post can end this wait.
  EXPECT_TRUE(loop.WaitUntil([&] { return ran; }));
  poster.join();
}

TEST(PollEventLoop, terminate_ends_waits_and_run) {
  PollEventLoop loop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loop.Terminate();
  });
  EXPECT_FALSE(loop.WaitUntil([] { return false; }));
  stopper.join();
  EXPECT_TRUE(loop.Terminating());
  loop.Run();  // returns at once
}

TEST(PollEventLoop, sleep_blocks_without_running_events) {
  PollEventLoop loop;
  bool ran = false;
  loop.Post([&] { ran = true; });
  const std::int64_t start = loop.NowMs();
  loop.Sleep(15);
  EXPECT_GE(loop.NowMs() - start, 15);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(loop.WaitUntil([&] { return ran; }));
}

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

TEST(PollEventLoop, timer_destroyed_in_a_handler_is_safe) {
  PollEventLoop loop;
  auto timer = loop.CreateTimer();
  bool fired = false;
  timer->SetInterval(1);
  timer->SetHandler([&] {
    fired = true;
    timer.reset();
  });
  timer->Start();
  EXPECT_TRUE(loop.WaitUntil([&] { return fired; }));
  EXPECT_EQ(timer, nullptr);
}

}  // namespace
}  // namespace qv
