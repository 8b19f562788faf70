/*
 * Checks that GameFollower switches the mouse to a game's profile slot while that game keeps the
 * focus, and returns it to the home slot otherwise. The fixture links a FakeFocusSource, the
 * virtual clock and a simulated receiver through LinkFixture. Tests move the foreground with
 * Focus, advance the clock, and then read the slot the link holds, the polling rate the firmware
 * holds, and the host calls that were made. Each profile differs from the others only in its
 * polling rate, so MouseRate shows which one the mouse has. The follower gets the link's
 * download-done events, which lets it act on a wish that arrived while a download was running.
 */
#include "shell/game_follow.h"

#include <gtest/gtest.h>

#include "device/link_fixture.h"
#include "support/fake_focus_source.h"

namespace qv {
namespace {

// Given to the follower as its own process id: foreground reports carrying this pid must change
// nothing, as focus_ownWindows_changeNothing checks.
constexpr int kOwnPid = 4242;
// Slot indices are zero-based; StatusText counts from one, so kArena appears there as "profile 3".
constexpr int kHome = 0;
constexpr int kArena = 2;
constexpr int kRacer = 3;

using test::FakeFocusSource;

// The receiver holds the home profile (polling rate code 4); the two games' profiles differ
// from it in their polling rate, which is how the mouse tells which one it holds.
class GameFollowTest : public test::LinkFixture {
 protected:
  // The game paths and rates are set before Start(). The follower is built after it, and the
  // written log and host calls are cleared last, so the set-up's own traffic is never counted by a
  // test.
  GameFollowTest() {
    profiles[kArena].SetGamePath(u"/opt/arena/arena");
    profiles[kArena].SetPollingRate(3);
    profiles[kRacer].SetGamePath(u"/opt/racer/racer");
    profiles[kRacer].SetPollingRate(2);
    receiver = &AddReceiver();
    Start();
    follower = std::make_unique<GameFollower>(clock, *link, state, kOwnPid);
    follower->SetSource(&source);
    // Without this the follower would not learn when a download ends, and a wish made during one,
    // as in focus_duringDownload, would never be carried out.
    link->SetDownloadDoneHandler([this] { follower->DownloadDone(); });
    follower->SetEnabled(true);
    receiver->ClearWritten();
    host.calls.clear();
  }

  // The default pid 100 only has to differ from kOwnPid.
  void Focus(const std::string& executable, int pid = 100) { source.Focus(pid, executable); }
  // Reads the rate from the simulated firmware, so it reports what the mouse really holds rather
  // than the profile table.
  [[nodiscard]] int MouseRate() const { return receiver->Firmware().State().pollingRate; }

  FakeFocusSource source;
  SimReceiver* receiver = nullptr;
  std::unique_ptr<GameFollower> follower;
};

// One millisecond short of kSettleMs nothing is written; the final millisecond starts the switch,
// and the 5000 ms let its download finish. The switch only makes the link hold slot 2 with one
// pointer-settings call. It saves no profile file, sends no set-active, and leaves the active
// profile at home.
TEST_F(GameFollowTest, focus_gameKeepsFocus300ms_mouseTakesItsProfileAndNoFileChanges) {
  Focus("/opt/arena/arena");
  clock.Advance(GameFollower::kSettleMs - 1);
  EXPECT_TRUE(receiver->Written().empty());
  clock.Advance(1);
  clock.Advance(5000);
  EXPECT_EQ(link->HeldSlot(), kArena);
  EXPECT_EQ(MouseRate(), 3);
  EXPECT_EQ(host.Count("pointer-settings"), 1);
  EXPECT_EQ(host.Count("save-profiles"), 0);
  EXPECT_EQ(host.Count("set-active 2"), 0);
  EXPECT_EQ(active, kHome);
}

// The game has the focus for only 120 ms, which is less than the settle time, so no switch starts
// and nothing is written.
TEST_F(GameFollowTest, focus_altTabThroughGame_writesNothing) {
  Focus("/usr/bin/xterm");
  clock.Advance(5000);
  Focus("/opt/arena/arena");
  clock.Advance(120);
  Focus("/usr/bin/xterm");
  clock.Advance(5000);
  EXPECT_TRUE(receiver->Written().empty());
  EXPECT_EQ(link->HeldSlot(), kHome);
}

// A 100 ms excursion to another window while the game holds the mouse triggers no second
// pointer-settings call. Only a focus that rests elsewhere returns the home profile, whose rate is
// 4.
TEST_F(GameFollowTest, focus_restsElsewhere_homeProfileComesBack) {
  Focus("/opt/arena/arena");
  clock.Advance(5000);
  ASSERT_EQ(link->HeldSlot(), kArena);
  // Alt-Tab out and back in while the game holds the mouse changes nothing either.
  Focus("/usr/bin/xterm");
  clock.Advance(100);
  Focus("/opt/arena/arena");
  clock.Advance(5000);
  EXPECT_EQ(host.Count("pointer-settings"), 1);
  Focus("/usr/bin/xterm");
  clock.Advance(5000);
  EXPECT_EQ(link->HeldSlot(), kHome);
  EXPECT_EQ(MouseRate(), 4);
  EXPECT_EQ(host.Count("save-profiles"), 0);
}

// The clock.At events fire while DownloadProfile(true) advances the virtual clock, so both wishes
// arrive during the download, which lasts past 800 ms. Afterwards the link still holds home, and
// only the later wish, the racer, is carried out. The two pointer-settings calls are the apply's
// and the racer's.
TEST_F(GameFollowTest, focus_duringDownload_onlyTheLatestWishIsCarriedOut) {
  // An apply is running: the arena settles first, then the racer; only the racer follows it.
  clock.At(50, [this] { Focus("/opt/arena/arena"); });
  clock.At(450, [this] { Focus("/opt/racer/racer"); });
  link->DownloadProfile(true);
  ASSERT_GT(clock.NowMs(), 800);
  EXPECT_EQ(link->HeldSlot(), kHome);
  clock.Advance(5000);
  EXPECT_EQ(link->HeldSlot(), kRacer);
  EXPECT_EQ(MouseRate(), 2);
  EXPECT_EQ(host.Count("pointer-settings"), 2);  // the apply's and the racer's
}

// A window with kOwnPid neither takes the mouse home nor completes the pending switch to xterm,
// which would otherwise have returned the home slot after settling.
TEST_F(GameFollowTest, focus_ownWindows_changeNothing) {
  Focus("/opt/arena/arena");
  clock.Advance(5000);
  Focus("/usr/bin/qv217r-config", kOwnPid);
  clock.Advance(5000);
  EXPECT_EQ(link->HeldSlot(), kArena);
  // Nor do they finish a switch that was under way.
  Focus("/usr/bin/xterm");
  clock.Advance(100);
  Focus("/usr/bin/qv217r-config", kOwnPid);
  clock.Advance(5000);
  EXPECT_EQ(link->HeldSlot(), kArena);
}

// Switching off returns home once the pending work has run, with no settle wait, and later focus
// changes write nothing. Switching on again reads the current foreground, so the racer, which
// already had the focus, is followed without a new focus event.
TEST_F(GameFollowTest, setEnabled_off_homeAtOnceAndFocusIgnored) {
  Focus("/opt/arena/arena");
  clock.Advance(5000);
  follower->SetEnabled(false);
  clock.RunPending();
  EXPECT_EQ(link->HeldSlot(), kHome);
  receiver->ClearWritten();
  Focus("/opt/racer/racer");
  clock.Advance(5000);
  EXPECT_TRUE(receiver->Written().empty());
  // On again, the window in the foreground counts.
  follower->SetEnabled(true);
  clock.Advance(5000);
  EXPECT_EQ(link->HeldSlot(), kRacer);
}

// While unplugged the link holds no slot, which is why HeldSlot returns nullopt. The twenty
// seconds after PlugIn leave room for the arrival and its downloads before the arena profile is
// expected on the mouse.
TEST_F(GameFollowTest, receiverArrives_whileAGameHasTheFocus_gameProfileFollowsTheArrival) {
  receiver->Unplug();
  clock.Advance(1000);
  Focus("/opt/arena/arena");
  clock.Advance(5000);
  EXPECT_EQ(link->HeldSlot(), std::nullopt);
  receiver->PlugIn();
  clock.Advance(20000);
  EXPECT_EQ(link->HeldSlot(), kArena);
  EXPECT_EQ(MouseRate(), 3);
}

// Each line is searched for separately, so StatusText may order them freely; pid 321 comes from
// the Focus call.
TEST_F(GameFollowTest, statusText_namesSourceProgramAndProfiles) {
  Focus("/opt/arena/arena", 321);
  clock.Advance(5000);
  const std::string status = follower->StatusText();
  EXPECT_NE(status.find("following: on"), std::string::npos) << status;
  EXPECT_NE(status.find("focus source: fake"), std::string::npos) << status;
  EXPECT_NE(status.find("foreground: /opt/arena/arena (pid 321)"), std::string::npos) << status;
  EXPECT_NE(status.find("matches: profile 3"), std::string::npos) << status;
  EXPECT_NE(status.find("the mouse holds: profile 3"), std::string::npos) << status;
}

}  // namespace
}  // namespace qv
