// The download after the system resumes, debounced with the arrivals that resume brings.

#include "device/resume_download.h"

namespace qv {

ResumeDownload::ResumeDownload(EventLoop& loop, DeviceLink& link, int settleMs)
    : loop_(loop), link_(link), settleMs_(settleMs), timer_(loop.CreateTimer()) {
  timer_->SetInterval(settleMs_);
  timer_->SetHandler([this] { Settled(); });
}

void ResumeDownload::Resumed() {
  resumedAtMs_ = loop_.NowMs();
  timer_->Start();
}

void ResumeDownload::Settled() {
  timer_->Stop();
  if (loop_.Terminating() || !link_.ReceiverReady()) return;  // an arrival will download
  // An arrival around the wake has written the profile already.
  const auto arrival = link_.LastArrivalMs();
  if (arrival && *arrival >= resumedAtMs_ - settleMs_) return;
  // A download in progress (an apply, an arrival) must finish first.
  if (link_.Downloading()) {
    timer_->Start();
    return;
  }
  link_.DownloadProfile(false);
}

}  // namespace qv
