// The link's lifetime: it listens to the controller from its construction until its end, and
// gives back a receiver it still holds.

#include "device/device_link.h"

namespace qv {
namespace {

// The restore timer's interval until the first download sets its own.
constexpr int kRestoreTimerInitialMs = 7000;

}  // namespace

DeviceLink::DeviceLink(EventLoop& loop, HidController& hid, DeviceHost& host,
                       ProfileState& profiles, ReceiverIds ids)
    : loop_(loop),
      hid_(hid),
      host_(host),
      profiles_(profiles),
      ids_(ids),
      timerDevAck_(loop.CreateTimer()),
      dpiFollow_(loop.CreateTimer()),
      timerDeviceReportRate125_(loop.CreateTimer()) {
  dpiFollow_->SetInterval(kDpiFollowMs);
  dpiFollow_->SetHandler([this] { DpiFollowTimer(); });
  timerDevAck_->SetInterval(kAckTimeoutMs);
  timerDevAck_->SetHandler([this] { timerDevAck_->Stop(); });
  timerDeviceReportRate125_->SetInterval(kRestoreTimerInitialMs);
  timerDeviceReportRate125_->SetHandler([this] { TimerDeviceReportRate125Timer(); });
  hid_.SetListener(this);
}

DeviceLink::~DeviceLink() {
  hid_.SetListener(nullptr);
  if (receiver_ != nullptr) hid_.CheckIn(receiver_);
}

}  // namespace qv
