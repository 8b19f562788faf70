// Start-up: the command line and the paths of the single-instance check.

#include <gtest/gtest.h>

#include "shell/startup.h"
#include "support/fake_app_ports.h"
#include "support/virtual_clock.h"

namespace qv::test {
namespace {

// Checks how the command line picks the close and show modes, then runs StartupCheck and
// StartProcess against a fake clock, instance channel and message box to pin down each start-up
// path. StartupCheckTest::Run wires these into StartupPorts and records each StartupSteps callback
// in calls. Tests can therefore assert which steps ran and in what order relative to the channel
// starting to listen. A second start sends one message to the running copy and ends. A Destroy
// start waits up to 2000 ms for that copy and terminates it if it stays. A first start loads
// profiles, checks the skin, and only then becomes findable.
TEST(Startup, readCommandLine_onlyASingleExactArgumentCounts) {
  struct Case {
    std::vector<std::string> args;
    bool closeMode;
    bool show;
  };
  // A default changes only when the list has exactly one element that matches Destroy or Hide in
  // exact case. So {"hide"}, {"DESTROY"} and {"Hide", "x"} all keep closeMode false and show true.
  const Case cases[] = {
      {{}, false, true},
      {{"Destroy"}, true, true},
      {{"Hide"}, false, false},
      {{"hide"}, false, true},
      {{"DESTROY"}, false, true},
      {{"Hide", "Destroy"}, false, true},
      {{"Hide", "x"}, false, true},
  };
  for (const Case& c : cases) {
    const StartupOptions options = ReadCommandLine(c.args);
    // The printed argument list is the only label telling which case failed.
    EXPECT_EQ(options.closeMode, c.closeMode) << ::testing::PrintToString(c.args);
    EXPECT_EQ(options.showOnFirstArrival, c.show) << ::testing::PrintToString(c.args);
  }
}

class StartupCheckTest : public ::testing::Test {
 protected:
  // Ports and steps are built afresh on each call, so fields set before Run, such as the claim or
  // skinPresent, are what StartupCheck sees. The result is true here only on the first-start path.
  bool Run(const std::vector<std::string>& args) {
    // The last port collects every diagnostic line so tests can compare them.
    const StartupPorts ports{clock, instance, messageBox,
                             [this](const std::string& line) { diagnostics.push_back(line); }};
    const StartupSteps steps{
        .loadProfiles = [this] { calls.push_back("profiles"); },
        .skinPresent =
            [this] {
              calls.push_back("skin check");
              return skinPresent;
            },
        .ready =
            [this] {
              // Records whether the channel was already listening when ready ran, which is how the
              // first-start test shows listening comes before ready.
              calls.push_back(instance.listening ? "ready after listen" : "ready before listen");
            },
    };
    return StartupCheck(ReadCommandLine(args), ports, steps);
  }

  // NowMs reads the time the code under test waited on this clock, and Terminating reports whether
  // that code asked it to end.
  VirtualClock clock;
  FakeInstanceChannel instance;
  FakeMessageBox messageBox;
  // Returned by the skin-check step; false drives the missing-skin path.
  bool skinPresent = true;
  std::vector<std::string> calls;
  std::vector<std::string> diagnostics;
};

TEST_F(StartupCheckTest, firstStart_checksTheSkinThenBecomesFindable) {
  EXPECT_TRUE(Run({}));
  // Profiles load before the skin is checked, and ready runs only after the channel listens.
  EXPECT_EQ(calls, (std::vector<std::string>{"profiles", "skin check", "ready after listen"}));
  EXPECT_FALSE(clock.Terminating());
  EXPECT_TRUE(instance.sent.empty());
}

TEST_F(StartupCheckTest, secondStart_asksTheFirstToShowAndWaits200ms) {
  instance.claim = InstanceClaim::OtherRunning;
  // The second copy passes Hide, yet it still asks the first copy to show and then ends.
  EXPECT_FALSE(Run({"Hide"}));
  ASSERT_EQ(instance.sent.size(), 1u);
  EXPECT_EQ(instance.sent[0].number, 1137);
  EXPECT_EQ(instance.sent[0].tags, kInstanceTags);
  // The hand-over pause is 200 ms of virtual time, taken only when the first copy listens.
  EXPECT_EQ(clock.NowMs(), 200);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(clock.Terminating());
}

TEST_F(StartupCheckTest, secondStart_firstNotYetListening_endsWithoutWaiting) {
  instance.claim = InstanceClaim::OtherRunning;
  // With the first copy not listening, the clock stays at 0 and the process still ends.
  instance.primaryListens = false;
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(clock.NowMs(), 0);
  EXPECT_TRUE(clock.Terminating());
}

TEST_F(StartupCheckTest, destroy_runningCopyEnds_isNotTerminated) {
  instance.claim = InstanceClaim::OtherRunning;
  EXPECT_FALSE(Run({"Destroy"}));
  ASSERT_EQ(instance.sent.size(), 1u);
  EXPECT_EQ(instance.sent[0].number, 1135);
  // The Destroy path waits at most 2000 ms for the running copy. Here it ends in time, so the wait
  // reports WAIT_OBJECT_0 and no termination follows.
  EXPECT_EQ(instance.waitedMs, 2000);
  EXPECT_FALSE(instance.terminated);
  EXPECT_EQ(diagnostics, std::vector<std::string>{"WAIT_OBJECT_0"});
  EXPECT_TRUE(calls.empty());
}

TEST_F(StartupCheckTest, destroy_runningCopyStaysAfter2000ms_isTerminated) {
  instance.claim = InstanceClaim::OtherRunning;
  // Keeping the first copy alive makes the 2000 ms wait time out, reported as WAIT_TIMEOUT, and
  // then the copy is terminated.
  instance.primaryEnds = false;
  EXPECT_FALSE(Run({"Destroy"}));
  EXPECT_EQ(instance.waitedMs, 2000);
  EXPECT_TRUE(instance.terminated);
  EXPECT_EQ(diagnostics, std::vector<std::string>{"WAIT_TIMEOUT"});
}

TEST_F(StartupCheckTest, destroy_noRunningCopy_endsAtOnceShowingNothing) {
  // With the default claim, Destroy finds nothing to close and ends without loading, listening or
  // showing anything.
  EXPECT_FALSE(Run({"Destroy"}));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(instance.sent.empty());
  EXPECT_FALSE(instance.listening);
  EXPECT_TRUE(messageBox.shown.empty());
  EXPECT_TRUE(clock.Terminating());
}

TEST_F(StartupCheckTest, noSkin_saysSoAndEndsUnfindable) {
  skinPresent = false;
  EXPECT_FALSE(Run({}));
  // A missing skin shows this one message and ends before the channel listens.
  EXPECT_EQ(messageBox.shown, std::vector<std::string>{"No Skin Files!!"});
  EXPECT_FALSE(instance.listening);
  EXPECT_TRUE(clock.Terminating());
}

// The settings are read before any window, and a broken settings folder stops the start with
// a dialog; a second start must have handed over before that, or Destroy would wait on it.
TEST_F(StartupCheckTest, startProcess_handOverComesBeforeAnyDialog) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    InstanceClaim claim;
    int sent;  // message number, 0 for none
    bool prepared;
  };
  // The prepare callback runs only on a first start or when no claim can be made. Its dialog is
  // then the only box shown. Every hand-over path ends through Terminating without preparing.
  const Case cases[] = {
      {"destroy, copy running", {"Destroy"}, InstanceClaim::OtherRunning, 1135, false},
      {"destroy, none running", {"Destroy"}, InstanceClaim::Primary, 0, false},
      {"second plain start", {}, InstanceClaim::OtherRunning, 1137, false},
      {"first start", {}, InstanceClaim::Primary, 0, true},
      {"no private folder", {"Hide"}, InstanceClaim::Unavailable, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInstanceChannel channel;
    channel.claim = c.claim;
    VirtualClock loop;
    FakeMessageBox box;
    const StartupPorts ports{loop, channel, box, nullptr};
    bool prepared = false;
    // The callback shows a dialog and fails, as a broken settings folder would, so any box shown
    // proves preparing ran.
    const bool runsOn = StartProcess(ReadCommandLine(c.args), ports, [&] {
      prepared = true;
      box.Show("No settings folder");
      return false;
    });
    EXPECT_FALSE(runsOn);
    EXPECT_EQ(prepared, c.prepared);
    EXPECT_EQ(box.shown.size(), c.prepared ? 1u : 0u);
    // Compares the first message number sent, with 0 standing for nothing sent.
    EXPECT_EQ(channel.sent.empty() ? 0 : channel.sent[0].number, c.sent);
    EXPECT_EQ(loop.Terminating(), !c.prepared);
  }
}

}  // namespace
}  // namespace qv::test
