/*
 * Holds a gtest typed-test suite that every EventLoop implementation must pass. Each test gets a
 * fresh loop from Traits::Make, drives it with timers, posts, Sleep and Terminate, and measures
 * elapsed time with the loop's own NowMs, so a virtual-time loop passes without any real delay.
 * RealTimeEventLoopContract reuses the same fixture for two tests that need a real clock and CPU
 * accounting. A test runs only if it is listed in its suite's REGISTER macro.
 */
#pragma once
// What every EventLoop promises, as one typed suite that each loop's test program instantiates
// with a traits type:
//
//   struct MyLoop {
//     static std::unique_ptr<EventLoop> Make();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, EventLoopContract, MyLoop);
//
// Loops in real time add RealTimeEventLoopContract: a post from another thread wakes a wait, and
// a wait sleeps instead of spinning. Times are the loop's own NowMs(), counted in whole
// milliseconds, so a deadline may look up to one millisecond early; never more.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/event_loop.h"
#include "support/process_cpu.h"

namespace qv::test {

// Subtracted from every lower bound on elapsed time in the tests below.
inline constexpr std::int64_t kClockGrainMs = 1;

template <typename Traits>
class EventLoopContract : public ::testing::Test {
 protected:
  EventLoop& Loop() { return *loop_; }

 private:
  // Built in the member initializer, so each test starts with its own loop, which is destroyed
  // with the fixture.
  std::unique_ptr<EventLoop> loop_ = Traits::Make();
};

TYPED_TEST_SUITE_P(EventLoopContract);

TYPED_TEST_P(EventLoopContract, timers_fireInDeadlineOrderAndNeverEarly) {
  EventLoop& loop = this->Loop();
  std::vector<std::int64_t> fired;  // interval, in firing order
  // slow is created and started first, so the expected order 10, 30 can come only from the
  // deadlines.
  auto slow = loop.CreateTimer();
  auto fast = loop.CreateTimer();
  slow->SetInterval(30);
  fast->SetInterval(10);
  std::int64_t slowAt = -1;
  slow->SetHandler([&] {
    // Stopping inside the handler keeps the repeating timer from firing again and makes Running()
    // false at the end.
    slow->Stop();
    slowAt = loop.NowMs();
    fired.push_back(30);
  });
  fast->SetHandler([&] {
    fast->Stop();
    fired.push_back(10);
  });
  const std::int64_t start = loop.NowMs();
  slow->Start();
  fast->Start();
  ASSERT_TRUE(slow->Running());
  // WaitUntil runs events until the predicate holds and returns true; terminate_endsWaitsAndRun
  // shows its false case.
  ASSERT_TRUE(loop.WaitUntil([&] { return fired.size() == 2; }));
  EXPECT_EQ(fired, (std::vector<std::int64_t>{10, 30}));
  EXPECT_GE(slowAt - start, 30 - kClockGrainMs);
  EXPECT_FALSE(slow->Running());
}

TYPED_TEST_P(EventLoopContract, timer_repeatsUntilStopped) {
  EventLoop& loop = this->Loop();
  auto timer = loop.CreateTimer();
  std::vector<int> ticks;
  std::int64_t thirdAt = -1;
  timer->SetInterval(10);
  timer->SetHandler([&] {
    // Each tick is numbered, so the vector shows three ticks in order; the third cannot come
    // before 3 × 10 ms.
    ticks.push_back(static_cast<int>(ticks.size()) + 1);
    if (ticks.size() == 3) {
      timer->Stop();
      thirdAt = loop.NowMs();
    }
  });
  const std::int64_t start = loop.NowMs();
  timer->Start();
  ASSERT_TRUE(loop.WaitUntil([&] { return ticks.size() == 3; }));
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3}));
  EXPECT_GE(thirdAt - start, 30 - kClockGrainMs);
  EXPECT_FALSE(timer->Running());
}

TYPED_TEST_P(EventLoopContract, timer_restartCountsFromTheRestart) {
  EventLoop& loop = this->Loop();
  auto timer = loop.CreateTimer();
  std::int64_t firedAt = -1;
  timer->SetInterval(40);
  timer->SetHandler([&] {
    timer->Stop();
    firedAt = loop.NowMs();
  });
  timer->Start();
  // Sleep runs no events, so the first 40 ms deadline cannot pass here. Firing 15 ms after the
  // restart would show that Start does not reset the countdown.
  loop.Sleep(25);
  timer->Start();
  const std::int64_t restarted = loop.NowMs();
  ASSERT_TRUE(loop.WaitUntil([&] { return firedAt >= 0; }));
  EXPECT_GE(firedAt - restarted, 40 - kClockGrainMs);
}

TYPED_TEST_P(EventLoopContract, timer_destroyedInItsHandlerOrBeforeFiring_isSafe) {
  EventLoop& loop = this->Loop();
  auto self = loop.CreateTimer();
  auto dropped = loop.CreateTimer();
  int selfFired = 0;
  int droppedFired = 0;
  self->SetInterval(20);
  self->SetHandler([&] {
    ++selfFired;
    // self is captured by reference, so the handler destroys its own running timer and the test's
    // pointer becomes null, which the check below relies on. The loop must not touch the timer
    // after the handler returns.
    self.reset();
  });
  dropped->SetInterval(5);
  dropped->SetHandler([&] { ++droppedFired; });
  self->Start();
  dropped->Start();
  // Destroyed before its 5 ms deadline, so its handler must never run.
  dropped.reset();
  ASSERT_TRUE(loop.WaitUntil([&] { return selfFired == 1; }));
  EXPECT_EQ(self, nullptr);
  EXPECT_EQ(droppedFired, 0);
}

TYPED_TEST_P(EventLoopContract, posts_fromAnotherThread_runInOrderOnTheLoopThread) {
  EventLoop& loop = this->Loop();
  // The loop thread is the test thread, because WaitUntil runs the events on it.
  const auto loopThread = std::this_thread::get_id();
  std::vector<int> seen;
  bool allOnLoopThread = true;
  std::thread producer([&] {
    for (int i = 0; i < 200; ++i) {
      loop.Post([&, i] {
        // Both variables are changed only by posted callbacks on the loop thread, never by the
        // producer.
        allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
        seen.push_back(i);
      });
    }
  });
  // Joined first: a loop in virtual time has nothing to wait for but what is queued.
  producer.join();
  ASSERT_TRUE(loop.WaitUntil([&] { return seen.size() == 200; }));
  EXPECT_TRUE(allOnLoopThread);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TYPED_TEST_P(EventLoopContract, terminate_endsWaitsAndRun) {
  EventLoop& loop = this->Loop();
  auto timer = loop.CreateTimer();
  timer->SetInterval(10);
  timer->SetHandler([&] { loop.Terminate(); });
  timer->Start();
  // The predicate never holds, so only Terminate, called from the timer, can end this wait, and it
  // ends with false.
  EXPECT_FALSE(loop.WaitUntil([] { return false; }));
  EXPECT_TRUE(loop.Terminating());
  // If Terminate did not stop Run, the test would hang here.
  loop.Run();  // returns at once

  // A second loop shows that Run also ends when Terminate comes from a posted callback.
  auto second = TypeParam::Make();
  second->Post([&] { second->Terminate(); });
  second->Run();
  EXPECT_TRUE(second->Terminating());
}

TYPED_TEST_P(EventLoopContract, sleep_blocksWithoutRunningEvents) {
  EventLoop& loop = this->Loop();
  bool ran = false;
  loop.Post([&] { ran = true; });
  const std::int64_t before = loop.NowMs();
  // The post queued before Sleep must still be pending afterwards and run only in the later
  // WaitUntil.
  loop.Sleep(15);
  EXPECT_GE(loop.NowMs() - before, 15 - kClockGrainMs);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(loop.WaitUntil([&] { return ran; }));
}

REGISTER_TYPED_TEST_SUITE_P(EventLoopContract, timers_fireInDeadlineOrderAndNeverEarly,
                            timer_repeatsUntilStopped, timer_restartCountsFromTheRestart,
                            timer_destroyedInItsHandlerOrBeforeFiring_isSafe,
                            posts_fromAnotherThread_runInOrderOnTheLoopThread,
                            terminate_endsWaitsAndRun, sleep_blocksWithoutRunningEvents);

template <typename Traits>
class RealTimeEventLoopContract : public EventLoopContract<Traits> {};

TYPED_TEST_SUITE_P(RealTimeEventLoopContract);

TYPED_TEST_P(RealTimeEventLoopContract, post_fromAnotherThread_wakesTheWait) {
  EventLoop& loop = this->Loop();
  bool ran = false;
  std::thread poster([&] {
    // The 20 ms real delay makes the wait block before the post arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loop.Post([&] { ran = true; });
  });
  // No timer runs: only the post can end this wait.
  EXPECT_TRUE(loop.WaitUntil([&] { return ran; }));
  poster.join();
}

TYPED_TEST_P(RealTimeEventLoopContract, wait_sleepsWhileIdle) {
  EventLoop& loop = this->Loop();
  auto timer = loop.CreateTimer();
  bool expired = false;
  timer->SetInterval(300);
  timer->SetHandler([&] {
    timer->Stop();
    expired = true;
  });
  timer->Start();
  // The limit of 60,000 µs is 60 ms, a fifth of the 300 ms interval.
  const std::int64_t cpuBefore = ProcessCpuMicros();
  ASSERT_TRUE(loop.WaitUntil([&] { return expired; }));
  // A busy wait would burn about 300 ms of CPU here.
  EXPECT_LT(ProcessCpuMicros() - cpuBefore, 60'000);
}

REGISTER_TYPED_TEST_SUITE_P(RealTimeEventLoopContract, post_fromAnotherThread_wakesTheWait,
                            wait_sleepsWhileIdle);

}  // namespace qv::test
