// The download after the system resumes: one after the settling pause, none while unplugged,
// and none beside the download of an arrival that the resume brings.

#include <gtest/gtest.h>

#include "device/resume_download.h"
#include "link_fixture.h"

namespace qv::test {
namespace {

class Resume : public LinkFixture {
 protected:
  static constexpr int kSettleMs = 1000;

  void StartConnected() {
    receiver = &AddReceiver();
    Start();
    resume = std::make_unique<ResumeDownload>(clock, *link, kSettleMs);
    ASSERT_EQ(Downloads(), 1);      // the arrival's
    clock.Advance(kSettleMs * 10);  // long before the machine went to sleep
  }
  int Downloads() const { return host.Count("save-profiles"); }

  SimReceiver* receiver = nullptr;
  std::unique_ptr<ResumeDownload> resume;
};

TEST_F(Resume, connected_downloadsOnceAfterTheSettlingPause) {
  StartConnected();
  resume->Resumed();
  clock.Advance(kSettleMs - 10);
  EXPECT_EQ(Downloads(), 1);
  clock.Advance(20);
  clock.RunPending();
  EXPECT_EQ(Downloads(), 2);
  EXPECT_EQ(receiver->Written().size(), 30u);
  EXPECT_TRUE(link->LastDownload().complete);
}

TEST_F(Resume, repeatedSignals_makeOneDownload) {
  StartConnected();
  resume->Resumed();
  clock.Advance(kSettleMs / 2);
  resume->Resumed();
  clock.Advance(kSettleMs * 5);
  clock.RunPending();
  EXPECT_EQ(Downloads(), 2);
}

TEST_F(Resume, unplugged_downloadsNothing) {
  StartConnected();
  receiver->Unplug();
  clock.RunPending();
  resume->Resumed();
  clock.Advance(kSettleMs * 5);
  clock.RunPending();
  EXPECT_EQ(Downloads(), 1);
  EXPECT_FALSE(resume->Pending());
}

TEST_F(Resume, arrivalThatResumeBrings_isTheOnlyDownload) {
  // The receiver goes and comes back after the signal, or just before it arrives.
  for (const bool replugFirst : {false, true}) {
    SCOPED_TRACE(replugFirst ? "replugged before the signal" : "replugged after the signal");
    if (!receiver) StartConnected();
    host.calls.clear();
    if (!replugFirst) resume->Resumed();
    receiver->Unplug();
    clock.Advance(300);
    receiver->PlugIn();
    clock.RunPending();
    if (replugFirst) resume->Resumed();
    clock.Advance(kSettleMs * 5);
    clock.RunPending();
    EXPECT_TRUE(link->ReceiverReady());
    EXPECT_EQ(Downloads(), 1);
  }
}

}  // namespace
}  // namespace qv::test
