#include "platform/qt/qt_event_loop.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <sys/resource.h>

namespace qv {
namespace {

std::int64_t CpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL + usage.ru_utime.tv_usec +
         usage.ru_stime.tv_usec;
}

TEST(QtEventLoop, timer_fires_at_its_deadline_and_repeats_until_stopped) {
  QtEventLoop loop;
  auto timer = loop.CreateTimer();
  std::vector<std::int64_t> firedAt;
  timer->SetInterval(30);
  timer->SetHandler([&] {
    firedAt.push_back(loop.NowMs());
    if (firedAt.size() == 3) timer->Stop();
  });
  const std::int64_t start = loop.NowMs();
  timer->Start();
  ASSERT_TRUE(timer->Running());
  ASSERT_TRUE(loop.WaitUntil([&] { return firedAt.size() == 3; }));
  EXPECT_FALSE(timer->Running());
  // Never early: a deadline timer must not fire before its time, as coarse ones may.
  EXPECT_GE(firedAt[0] - start, 29);
  EXPECT_LT(firedAt[0] - start, 250);
  EXPECT_GE(firedAt[2] - start, 89);
}

TEST(QtEventLoop, timer_restart_rearms_and_handler_may_destroy_its_timer) {
  QtEventLoop loop;
  auto timer = loop.CreateTimer();
  int fired = 0;
  timer->SetInterval(40);
  timer->SetHandler([&] {
    ++fired;
    timer.reset();
  });
  timer->Start();
  loop.Sleep(25);
  timer->Start();  // counts from now again
  const std::int64_t restarted = loop.NowMs();
  ASSERT_TRUE(loop.WaitUntil([&] { return fired == 1; }));
  EXPECT_GE(loop.NowMs() - restarted, 39);
  EXPECT_EQ(timer, nullptr);
}

TEST(QtEventLoop, posts_from_other_threads_arrive_in_order_on_the_loop_thread) {
  QtEventLoop loop;
  const auto loopThread = std::this_thread::get_id();
  std::vector<int> seen;
  bool allOnLoopThread = true;
  std::thread producer([&] {
    for (int i = 0; i < 200; ++i) {
      loop.Post([&, i] {
        allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
        seen.push_back(i);
      });
    }
  });
  ASSERT_TRUE(loop.WaitUntil([&] { return seen.size() == 200; }));
  producer.join();
  EXPECT_TRUE(allOnLoopThread);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[i], i);
}

TEST(QtEventLoop, wait_sleeps_while_idle) {
  QtEventLoop loop;
  auto timer = loop.CreateTimer();
  bool expired = false;
  timer->SetInterval(300);
  timer->SetHandler([&] { expired = true; });
  timer->Start();
  const std::int64_t cpuBefore = CpuMicros();
  ASSERT_TRUE(loop.WaitUntil([&] { return expired; }));
  // A busy wait would burn about 300 ms of CPU here.
  EXPECT_LT(CpuMicros() - cpuBefore, 60'000);
}

TEST(QtEventLoop, wait_gives_up_when_terminating_and_run_returns) {
  QtEventLoop loop;
  auto timer = loop.CreateTimer();
  timer->SetInterval(10);
  timer->SetHandler([&] { loop.Terminate(); });
  timer->Start();
  EXPECT_FALSE(loop.WaitUntil([] { return false; }));
  EXPECT_TRUE(loop.Terminating());
  loop.Run();  // returns at once once terminating

  QtEventLoop second;
  second.Post([&] { second.Terminate(); });
  second.Run();
  EXPECT_TRUE(second.Terminating());
}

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

TEST(QtEventLoop, sleep_blocks_without_processing_events) {
  QtEventLoop loop;
  bool ran = false;
  loop.Post([&] { ran = true; });
  const std::int64_t before = loop.NowMs();
  loop.Sleep(30);
  EXPECT_GE(loop.NowMs() - before, 29);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(loop.WaitUntil([&] { return ran; }));
}

}  // namespace
}  // namespace qv
