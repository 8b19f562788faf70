// The resume from sleep: the monitor's window hears the power messages as Windows broadcasts
// them.

#include "platform/win32/win32_sleep_monitor.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "platform/win32/win32_event_loop.h"

namespace qv::win32 {
namespace {

// Runs the loop until done() holds or a second has passed; false on the time-out.
bool WaitAtMostASecond(Win32EventLoop& loop, const std::function<bool()>& done) {
  auto timer = loop.CreateTimer();
  bool expired = false;
  timer->SetHandler([&] {
    timer->Stop();
    expired = true;
  });
  timer->SetInterval(1000);
  timer->Start();
  return loop.WaitUntil([&] { return done() || expired; }) && done();
}

// The messages are broadcast, as Windows sends them, so the monitor's window must be one that
// broadcasts reach.
TEST(Win32SleepMonitor, resume_onlyTheAutomaticResumeCallsTheHandlerOnce) {
  Win32EventLoop loop;
  auto monitor = Win32SleepMonitor::Create(loop);
  ASSERT_NE(monitor, nullptr);
  int resumes = 0;
  monitor->SetResumeHandler([&] { ++resumes; });

  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0));
  EXPECT_FALSE(WaitAtMostASecond(loop, [&] { return resumes > 0; }));
  EXPECT_EQ(resumes, 0);

  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0));
  EXPECT_TRUE(WaitAtMostASecond(loop, [&] { return resumes > 0; }));
  EXPECT_FALSE(WaitAtMostASecond(loop, [&] { return resumes > 1; }));
  EXPECT_EQ(resumes, 1);
}

TEST(Win32SleepMonitor, resume_afterTheMonitorIsGoneCallsNothing) {
  Win32EventLoop loop;
  auto monitor = Win32SleepMonitor::Create(loop);
  ASSERT_NE(monitor, nullptr);
  bool called = false;
  monitor->SetResumeHandler([&] { called = true; });
  monitor->OnResumed();  // queued on the loop
  monitor.reset();
  EXPECT_FALSE(WaitAtMostASecond(loop, [&] { return called; }));
}

}  // namespace
}  // namespace qv::win32
