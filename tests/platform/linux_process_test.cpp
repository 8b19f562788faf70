// The process's signals arrive as events on the loop, and only while someone watches them.

#include "platform/linux/linux_process.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/linux/poll_event_loop.h"

namespace qv {
namespace {

// Ends a wait that would otherwise hang the test when a signal never arrives.
std::unique_ptr<Timer> Deadline(EventLoop& loop, int ms) {
  auto timer = loop.CreateTimer();
  timer->SetInterval(ms);
  timer->SetHandler([&loop] { loop.Terminate(); });
  timer->Start();
  return timer;
}

bool DefaultAction(int number) {
  struct sigaction current {};
  (void)sigaction(number, nullptr, &current);
  return current.sa_handler == SIG_DFL;
}

TEST(LinuxProcessSignals, each_signal_of_a_kind_runs_the_handler_on_the_loop) {
  linux_os::LinuxProcessSignals signals;
  const struct {
    ProcessSignal kind;
    int number;
  } cases[] = {{ProcessSignal::Interrupt, SIGINT},
               {ProcessSignal::Interrupt, SIGTERM},
               {ProcessSignal::User, SIGUSR1}};
  for (const auto& c : cases) {
    PollEventLoop loop;
    const auto deadline = Deadline(loop, 5000);
    int handled = 0;
    auto watch = signals.Watch(c.kind, loop, [&] { ++handled; });
    ASSERT_NE(watch, nullptr) << c.number;
    ASSERT_EQ(std::raise(c.number), 0);
    EXPECT_TRUE(loop.WaitUntil([&] { return handled == 1; })) << c.number;
    watch.reset();
    EXPECT_TRUE(DefaultAction(c.number)) << c.number;
  }
}

TEST(LinuxProcessSignals, a_kind_has_one_watcher_at_a_time) {
  linux_os::LinuxProcessSignals signals;
  PollEventLoop loop;
  auto first = signals.Watch(ProcessSignal::User, loop, [] {});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(signals.Watch(ProcessSignal::User, loop, [] {}), nullptr);
  // The refused watch left the first one's handler in place.
  EXPECT_FALSE(DefaultAction(SIGUSR1));
  first.reset();
  EXPECT_NE(signals.Watch(ProcessSignal::User, loop, [] {}), nullptr);
}

}  // namespace
}  // namespace qv
