#pragma once
// The HID controller: lists the HID devices present, lends them out one at a time and reports
// their arrival, removal and input reports. Every event reaches the listener on the event
// loop's thread; an adapter that reads on a thread of its own hands reports over with
// EventLoop::Post.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/hid_device.h"

namespace qv {

class HidControllerListener {
 public:
  virtual ~HidControllerListener() = default;
  virtual void OnArrival(HidDevice& device) = 0;
  // The device is no longer plugged in. It stays valid until this returns or, when it is
  // checked out, until it is checked in.
  virtual void OnDeviceUnplug(HidDevice& device) = 0;
  // One input report of a checked-out device: the report id apart from the data bytes
  // (0 when the device's reports are not numbered).
  virtual void OnDeviceData(HidDevice& device, std::uint8_t reportId,
                            std::span<const std::uint8_t> data) = 0;
};

class HidController {
 public:
  virtual ~HidController() = default;

  // nullptr detaches. The listener must outlive the controller or be detached first.
  virtual void SetListener(HidControllerListener* listener) = 0;

  // Calls each for every device present, in the controller's order, until it returns false.
  virtual void Enumerate(const std::function<bool(HidDevice&)>& each) = 0;

  // Checks out the first device not yet checked out for which test holds; nullptr when none
  // qualifies or the check-out itself fails (the device is held elsewhere).
  [[nodiscard]] virtual HidDevice* CheckOutByCallback(
      const std::function<bool(HidDevice&)>& test) = 0;

  // Returns a checked-out device to the controller. The pointer must not be used afterwards.
  virtual void CheckIn(HidDevice* device) = 0;
};

}  // namespace qv
