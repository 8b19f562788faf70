// logind's sleep signal against a fake logind: the test owns org.freedesktop.login1 on a
// private bus that DBUS_SYSTEM_BUS_ADDRESS points at (run under dbus-run-session).

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/logind_sleep_monitor.h"
#include "platform/linux/poll_event_loop.h"

namespace qv {
namespace {

// A connection of its own on the private bus; as logind it owns the well-known name.
class FakeBusPeer {
 public:
  // Opens a separate client connection to the bus named by DBUS_SYSTEM_BUS_ADDRESS. If that
  // variable is unset or the connection fails, bus_ stays null, which Connected reports. Only a
  // peer built with ownLogindName asks for the logind name.
  explicit FakeBusPeer(bool ownLogindName) {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address == nullptr) return;
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus_ == nullptr || !ownLogindName) return;
    // The reply is required to have type (u). On any error it is null and owner_ stays false, so
    // OwnsLogindName tells the test whether the request took effect.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply != nullptr) {
      guint32 result = 0;
      g_variant_get(reply, "(u)", &result);
      owner_ = result == 1;  // primary owner
      g_variant_unref(reply);
    }
  }
  ~FakeBusPeer() {
    if (bus_ != nullptr) g_object_unref(bus_);
  }
  FakeBusPeer(const FakeBusPeer&) = delete;
  FakeBusPeer& operator=(const FakeBusPeer&) = delete;

  [[nodiscard]] bool Connected() const { return bus_ != nullptr; }
  [[nodiscard]] bool OwnsLogindName() const { return owner_; }

  // The destination is null, so the signal is broadcast with this connection's unique name as its
  // sender; that is how the monitor can tell the fake logind from the impostor. The flush makes
  // the signal leave before the test runs the loop. A failed ASSERT here returns only from this
  // helper.
  void PrepareForSleep(bool goingToSleep) {
    ASSERT_TRUE(g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/login1",
                                              "org.freedesktop.login1.Manager", "PrepareForSleep",
                                              g_variant_new("(b)", goingToSleep), nullptr));
    ASSERT_TRUE(g_dbus_connection_flush_sync(bus_, nullptr, nullptr));
  }

 private:
  GDBusConnection* bus_ = nullptr;
  bool owner_ = false;
};

class LogindSleep : public ::testing::Test {
 protected:
  // Runs the loop for `ms`, handling what the monitor posts.
  void RunFor(int ms) {
    // A timer on the same loop bounds the wait; the loop keeps dispatching the monitor's posted
    // work until the timer sets passed.
    auto deadline = loop.CreateTimer();
    bool passed = false;
    deadline->SetInterval(ms);
    deadline->SetHandler([&] { passed = true; });
    deadline->Start();
    (void)loop.WaitUntil([&] { return passed; });
  }
  // Works like RunFor but stops as soon as a resume is counted. It returns whether any resume
  // arrived, not whether the time ran out.
  bool RunUntilResumed(int ms) {
    auto deadline = loop.CreateTimer();
    bool passed = false;
    deadline->SetInterval(ms);
    deadline->SetHandler([&] { passed = true; });
    deadline->Start();
    (void)loop.WaitUntil([&] { return passed || resumes > 0; });
    return resumes > 0;
  }
  // The monitor subscribes on its own thread: signal until it is heard once.
  void WaitForSubscription(FakeBusPeer& logind) {
    // Up to 50 rounds of 100 ms, about five seconds, give the monitor's thread time to subscribe.
    // Resume signals are used because they are the ones that reach the counter.
    for (int i = 0; i < 50 && resumes == 0; ++i) {
      logind.PrepareForSleep(false);
      (void)RunUntilResumed(100);
    }
    ASSERT_GT(resumes, 0) << "the monitor never heard logind";
    // The extra 100 ms absorbs late copies of the probing signals before the counter is reset, so
    // the test proper starts from zero.
    RunFor(100);
    resumes = 0;
  }

  PollEventLoop loop;
  int resumes = 0;
  std::vector<std::string> diagnostics;
};

// Because the impostor sends the same member from a connection that does not own the name, a
// resume may only count when the sender is logind and the argument is false.
TEST_F(LogindSleep, resume_onlyPrepareForSleepFalseFromLogind_reachesTheLoop) {
  FakeBusPeer logind(true);
  FakeBusPeer impostor(false);
  ASSERT_TRUE(logind.Connected() && impostor.Connected()) << "run under dbus-run-session";
  ASSERT_TRUE(logind.OwnsLogindName());
  auto monitor = linux_session::CreateLogindSleepMonitor(
      loop, [this](const std::string& line) { diagnostics.push_back(line); });
  monitor->SetResumeHandler([this] { ++resumes; });
  WaitForSubscription(logind);

  logind.PrepareForSleep(true);     // going to sleep: nothing to do yet
  impostor.PrepareForSleep(false);  // not logind
  RunFor(300);
  EXPECT_EQ(resumes, 0);

  // A single resume from logind must be counted exactly once and must log nothing.
  logind.PrepareForSleep(false);
  EXPECT_TRUE(RunUntilResumed(2000));
  RunFor(200);
  EXPECT_EQ(resumes, 1);
  EXPECT_TRUE(diagnostics.empty());
}

// The system bus points at a socket that does not exist. The inner scope destroys the monitor
// before the variable is restored, and exactly one diagnostic mentioning "no system bus" is
// expected. An unset variable is saved as "" and restored as an empty value.
TEST_F(LogindSleep, noSystemBus_saysSoOnceAndNeverResumes) {
  const std::string saved =
      std::getenv("DBUS_SYSTEM_BUS_ADDRESS") ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS") : "";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/qv217r-no-bus", 1);
  {
    auto monitor = linux_session::CreateLogindSleepMonitor(
        loop, [this](const std::string& line) { diagnostics.push_back(line); });
    monitor->SetResumeHandler([this] { ++resumes; });
    RunFor(500);
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
  EXPECT_EQ(resumes, 0);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("no system bus"), std::string::npos) << diagnostics[0];
}

// No peer claims the logind name here, so an existing bus with nobody sending the signal must
// produce neither resumes nor log lines.
TEST_F(LogindSleep, busWithoutLogind_staysSilent) {
  auto monitor = linux_session::CreateLogindSleepMonitor(
      loop, [this](const std::string& line) { diagnostics.push_back(line); });
  monitor->SetResumeHandler([this] { ++resumes; });
  RunFor(300);
  EXPECT_EQ(resumes, 0);
  EXPECT_TRUE(diagnostics.empty());
}

}  // namespace
}  // namespace qv
