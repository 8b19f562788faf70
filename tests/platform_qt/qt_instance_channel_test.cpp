#include "platform/qt/qt_instance_channel.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/instance_wire.h"
#include "platform/linux/instance_client.h"
#include "platform/linux/runtime_folder.h"
#include "platform/qt/qt_event_loop.h"

namespace qv {
namespace {

constexpr InstanceTags kTags{.tag16 = 0x5A17, .tag32 = 0x0217C0DE};

// Each test gets a runtime folder of its own.
class QtInstanceChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }

  // Waits until `want` messages arrived (at most `ms`), then returns what arrived.
  std::vector<InstanceMessage> Drain(std::vector<InstanceMessage>& received, std::size_t want,
                                     int ms = 5000) {
    auto deadline = loop_.CreateTimer();
    bool expired = false;
    deadline->SetInterval(ms);
    deadline->SetHandler([&] { expired = true; });
    deadline->Start();
    (void)loop_.WaitUntil([&] { return expired || received.size() >= want; });
    return received;
  }

  QTemporaryDir runtime_;
  QByteArray saved_;
  QtEventLoop loop_;
};

TEST_F(QtInstanceChannelTest, second_copy_is_refused_and_its_message_arrives) {
  QtInstanceChannel first("qv-test", kTags);
  QtInstanceChannel second("qv-test", kTags);
  std::vector<InstanceMessage> received;
  first.SetMessageHandler([&](const InstanceMessage& m) { received.push_back(m); });

  ASSERT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  EXPECT_EQ(second.TryBecomePrimary(), InstanceClaim::OtherRunning);
  // Claimed but not listening yet: the second copy finds nobody.
  EXPECT_FALSE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));

  ASSERT_TRUE(first.Listen());
  ASSERT_TRUE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));
  ASSERT_TRUE(second.Send(kInstanceMessageClose, kTags.tag16, kTags.tag32));
  const auto got = Drain(received, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].number, kInstanceMessageShow);
  EXPECT_EQ(got[1].number, kInstanceMessageClose);
  EXPECT_EQ(got[1].tags, kTags);

  // The socket is reachable by this user only.
  struct stat info {};
  ASSERT_EQ(stat(first.SocketPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);

  // The handler may give the instance up while a message is being handled.
  first.SetMessageHandler([&](const InstanceMessage& m) {
    received.push_back(m);
    first.Release();
  });
  ASSERT_TRUE(second.Send(kInstanceMessageClose, kTags.tag16, kTags.tag32));
  EXPECT_EQ(Drain(received, 3).size(), 3u);

  // Given up, the instance goes to the next copy.
  EXPECT_EQ(second.TryBecomePrimary(), InstanceClaim::Primary);
}

TEST_F(QtInstanceChannelTest, messages_with_a_wrong_tag_are_dropped) {
  QtInstanceChannel first("qv-test", kTags);
  QtInstanceChannel second("qv-test", kTags);
  std::vector<InstanceMessage> received;
  first.SetMessageHandler([&](const InstanceMessage& m) { received.push_back(m); });
  ASSERT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  ASSERT_TRUE(first.Listen());

  const InstanceTags wrong[] = {
      {.tag16 = kTags.tag16 ^ 1, .tag32 = kTags.tag32},
      {.tag16 = kTags.tag16, .tag32 = kTags.tag32 ^ 0x80000000u},
      {.tag16 = 0, .tag32 = 0},
  };
  for (const auto& tags : wrong) {
    ASSERT_TRUE(second.Send(kInstanceMessageClose, tags.tag16, tags.tag32));
  }
  ASSERT_TRUE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));
  ASSERT_EQ(Drain(received, 1).size(), 1u);
  // Time for a wrongly tagged one to slip through after all.
  const auto got = Drain(received, 2, 300);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number, kInstanceMessageShow);
}

TEST_F(QtInstanceChannelTest, requests_areAnsweredByTheHandlerOnlyWithTheRightTags) {
  QtInstanceChannel first("qv-test", kTags);
  ASSERT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  ASSERT_TRUE(first.Listen());
  const std::string socket = first.SocketPath();
  ASSERT_EQ(InstancePathStem("qv-test").value_or("") + ".socket", socket);
  // The tool blocks on its request while the application's loop runs the handler.
  auto request = [&](InstanceTags tags, int argument) {
    InstanceRequestResult result;
    std::atomic<bool> done = false;
    std::thread tool([&] {
      result = RequestFromPrimary(
          socket, {.number = kInstanceRequestApply, .tags = tags, .argument = argument}, 3000);
      done = true;
    });
    auto deadline = loop_.CreateTimer();
    bool expired = false;
    deadline->SetInterval(5000);
    deadline->SetHandler([&] { expired = true; });
    deadline->Start();
    // Polled: `done` is set on the tool's thread, which cannot wake the loop.
    auto poll = loop_.CreateTimer();
    poll->SetInterval(10);
    poll->SetHandler([] {});
    poll->Start();
    (void)loop_.WaitUntil([&] { return expired || done; });
    tool.join();
    return result;
  };

  InstanceRequestResult r = request(kTags, 2);
  ASSERT_EQ(r.outcome, InstanceRequestOutcome::Answered);
  EXPECT_EQ(r.reply.status, 1);  // nobody takes requests yet

  std::vector<InstanceMessage> asked;
  first.SetRequestHandler([&](const InstanceMessage& m) {
    asked.push_back(m);
    return InstanceReply{.status = 0, .text = "slot 3 applied"};
  });
  r = request(kTags, 2);
  ASSERT_EQ(r.outcome, InstanceRequestOutcome::Answered);
  EXPECT_EQ(r.reply.status, 0);
  EXPECT_EQ(r.reply.text, "slot 3 applied");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].argument, 2);

  r = request({.tag16 = kTags.tag16, .tag32 = 0}, 2);
  EXPECT_EQ(r.outcome, InstanceRequestOutcome::NoAnswer);
  EXPECT_EQ(asked.size(), 1u);
}

// An import names its file; a request whose tool hung up before it was handled is dropped, and
// the channel answers the next one.
TEST_F(QtInstanceChannelTest, requests_carryTheirPathAndOnesNobodyWaitsFor_areDropped) {
  QtInstanceChannel first("qv-test", kTags);
  ASSERT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  ASSERT_TRUE(first.Listen());
  std::vector<InstanceMessage> asked;
  first.SetRequestHandler([&](const InstanceMessage& m) {
    asked.push_back(m);
    return InstanceReply{.status = 0, .text = "done"};
  });
  const InstanceMessage import{.number = kInstanceRequestImport,
                               .tags = kTags,
                               .argument = 2,
                               .path = "/home/user/profiles/mine.pro"};

  // A tool that sent its request and was ended before the application got to it.
  const int gone = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  first.SocketPath().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::connect(gone, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const auto wire = instance_wire::EncodeAny(import);
  ASSERT_TRUE(wire);
  ASSERT_EQ(::send(gone, wire->data(), wire->size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(wire->size()));
  ::close(gone);

  InstanceRequestResult result;
  std::atomic<bool> done = false;
  std::thread tool([&] {
    result = RequestFromPrimary(first.SocketPath(), import, 3000);
    done = true;
  });
  auto deadline = loop_.CreateTimer();
  bool expired = false;
  deadline->SetInterval(5000);
  deadline->SetHandler([&] { expired = true; });
  deadline->Start();
  auto poll = loop_.CreateTimer();  // `done` is set on another thread, which cannot wake the loop
  poll->SetInterval(10);
  poll->SetHandler([] {});
  poll->Start();
  (void)loop_.WaitUntil([&] { return expired || done; });
  tool.join();

  ASSERT_EQ(result.outcome, InstanceRequestOutcome::Answered);
  EXPECT_EQ(result.reply.text, "done");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].number, kInstanceRequestImport);
  EXPECT_EQ(asked[0].argument, 2);
  EXPECT_EQ(asked[0].path, import.path);
}

TEST_F(QtInstanceChannelTest, socket_left_by_a_killed_copy_is_recovered) {
  QtInstanceChannel first("qv-test", kTags);
  ASSERT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  // What a killed listener leaves behind: a bound socket file nobody accepts on.
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", first.SocketPath().c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);

  QtInstanceChannel second("qv-test", kTags);
  EXPECT_FALSE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));
  std::vector<InstanceMessage> received;
  first.SetMessageHandler([&](const InstanceMessage& m) { received.push_back(m); });
  ASSERT_TRUE(first.Listen());
  ASSERT_TRUE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));
  EXPECT_EQ(Drain(received, 1).size(), 1u);
}

TEST_F(QtInstanceChannelTest, sender_learns_the_primary_and_never_ends_itself) {
  QtInstanceChannel first("qv-test", kTags);
  QtInstanceChannel second("qv-test", kTags);
  ASSERT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  ASSERT_TRUE(first.Listen());
  EXPECT_FALSE(second.WaitForPrimaryExit(0));  // no primary known before a Send
  ASSERT_TRUE(second.Send(kInstanceMessageClose, kTags.tag16, kTags.tag32));
  // The primary is this very process: it keeps running, and is not killed.
  EXPECT_FALSE(second.WaitForPrimaryExit(30));
  EXPECT_FALSE(second.TerminatePrimary());
}

// Runs in a child process started by the test below: a primary that answers a close request
// by ending (QV_TEST_PRIMARY=obey) or not at all (ignore). Disabled, so it runs only when
// started on purpose.
TEST(QtInstanceChannelChild, DISABLED_primary) {
  const QByteArray mode = qgetenv("QV_TEST_PRIMARY");
  if (mode.isEmpty()) GTEST_SKIP();
  QtEventLoop loop;
  QtInstanceChannel channel("qv-test", kTags);
  ASSERT_EQ(channel.TryBecomePrimary(), InstanceClaim::Primary);
  channel.SetMessageHandler([&](const InstanceMessage& m) {
    if (m.number == kInstanceMessageClose && mode == "obey") loop.Terminate();
  });
  ASSERT_TRUE(channel.Listen());
  std::printf("ready\n");
  std::fflush(stdout);
  loop.Run();
}

// A primary in a process of its own, as on the desktop.
class QtInstanceChannelProcessTest : public QtInstanceChannelTest {
 protected:
  void StartPrimary(const char* mode) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_TEST_PRIMARY", mode);
    primary_.setProcessEnvironment(env);
    primary_.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_also_run_disabled_tests",
                    "--gtest_filter=QtInstanceChannelChild.DISABLED_primary"});
    ASSERT_TRUE(primary_.waitForStarted(5000));
    while (!primary_.readAllStandardOutput().contains("ready")) {
      ASSERT_TRUE(primary_.waitForReadyRead(10000)) << "the primary did not come up";
    }
  }
  void TearDown() override {
    primary_.kill();
    primary_.waitForFinished(2000);
    QtInstanceChannelTest::TearDown();
  }

  QProcess primary_;
};

TEST_F(QtInstanceChannelProcessTest, close_request_ends_the_primary_that_obeys) {
  StartPrimary("obey");
  QtInstanceChannel second("qv-test", kTags);
  ASSERT_EQ(second.TryBecomePrimary(), InstanceClaim::OtherRunning);
  ASSERT_TRUE(second.Send(kInstanceMessageClose, kTags.tag16, kTags.tag32));
  EXPECT_TRUE(second.WaitForPrimaryExit(5000));
}

TEST_F(QtInstanceChannelProcessTest, primary_that_ignores_close_is_killed_and_replaced) {
  StartPrimary("ignore");
  QtInstanceChannel second("qv-test", kTags);
  ASSERT_TRUE(second.Send(kInstanceMessageClose, kTags.tag16, kTags.tag32));
  EXPECT_FALSE(second.WaitForPrimaryExit(200));
  ASSERT_TRUE(second.TerminatePrimary());
  ASSERT_TRUE(second.WaitForPrimaryExit(2000));

  // The killed copy left its socket file; the next copy takes over all the same.
  QtInstanceChannel next("qv-test", kTags);
  ASSERT_EQ(next.TryBecomePrimary(), InstanceClaim::Primary);
  std::vector<InstanceMessage> received;
  next.SetMessageHandler([&](const InstanceMessage& m) { received.push_back(m); });
  ASSERT_TRUE(next.Listen());
  ASSERT_TRUE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));
  EXPECT_EQ(Drain(received, 1).size(), 1u);
}

TEST(QtInstanceChannel, process_wait_times_out_then_sees_the_killed_process_end) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pause();
    _exit(0);
  }
  EXPECT_TRUE(ProcessRunning(child));
  EXPECT_FALSE(WaitForProcessExit(child, 50));
  EXPECT_TRUE(KillProcess(child));
  // Not reaped yet, yet it counts as ended.
  EXPECT_TRUE(WaitForProcessExit(child, 2000));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
}

}  // namespace
}  // namespace qv
