// Which HID device is the receiver, taking it into use, and letting it go.

#include "device/device_link.h"

namespace qv {

bool DeviceLink::ReceiverReady() const {
  return receiver_ != nullptr && receiver_->PluggedIn() && receiver_->CheckedOut();
}

void DeviceLink::HidCtrlArrival(HidDevice& device) {
  if (!Running() || ReceiverReady()) return;
  if (!MatchReceiver(&device)) return;
  receiver_ = hid_.CheckOutByCallback([this](HidDevice& d) { return MatchReceiver(&d); });
  if (!ReceiverReady()) return;
  lastArrivalMs_ = loop_.NowMs();
  host_.ReceiverArrived();

  // The mouse's lighting is unknown now: the next download counts it as changed.
  lastSentLight_.Fill(0xFF);
  currentLight_.Fill(0);
  timerDeviceReportRate125_->Stop();
  loop_.Sleep(kDevThreadSleepTimeMs);
  DownloadProfile(false);
  UpdateConnectionState();
  host_.ShowMainWindow(showOnFirstArrival_, true);
  showOnFirstArrival_ = false;
}

bool DeviceLink::HidCtrlEnumerate(HidDevice& device) {
  if (!Running()) return false;
  if (MatchReceiver(&device)) {
    HidCtrlArrival(device);
    if (ReceiverReady()) return false;
  }
  return true;
}

void DeviceLink::HidCtrlDeviceUnplug(HidDevice& device) {
  if (!Running() || &device != receiver_) return;
  hid_.CheckIn(receiver_);
  receiver_ = nullptr;
  heldSlot_.reset();
  timerDeviceReportRate125_->Stop();
  battery_.Forget();
  host_.BatteryLevelChanged();
  UpdateConnectionState();
  host_.CloseMainWindow();
  // Another receiver that is already plugged in takes over at once.
  Enumerate();
}

void DeviceLink::Enumerate() {
  hid_.Enumerate([this](HidDevice& device) { return HidCtrlEnumerate(device); });
}

}  // namespace qv
