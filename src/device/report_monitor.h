#pragma once
// Listens to the receiver without configuring anything: takes the first receiver found,
// hands each of its reports of report id 5 and five bytes to a callback, and takes the next
// receiver when it is unplugged. Nothing is written to the mouse.

#include <functional>
#include <string>

#include "device/device_command.h"
#include "hid/receiver_match.h"
#include "platform/hid_controller.h"

namespace qv {

class ReportMonitor final : public HidControllerListener {
 public:
  struct Callbacks {
    std::function<void(const DeviceReport&)> report;
    std::function<void(const HidDevice&)> connected;
    std::function<void()> unplugged;
  };

  ReportMonitor(HidController& hid, ReceiverIds ids, Callbacks callbacks);
  ~ReportMonitor() override;
  ReportMonitor(const ReportMonitor&) = delete;
  ReportMonitor& operator=(const ReportMonitor&) = delete;

  // Takes a receiver that is already plugged in.
  void Start();
  [[nodiscard]] bool Connected() const { return receiver_ != nullptr; }

  void OnArrival(HidDevice& device) override;
  void OnDeviceUnplug(HidDevice& device) override;
  void OnDeviceData(HidDevice& device, std::uint8_t reportId,
                    std::span<const std::uint8_t> data) override;

 private:
  void TryCheckOut();

  HidController& hid_;
  ReceiverIds ids_;
  Callbacks callbacks_;
  HidDevice* receiver_ = nullptr;
};

// "dpi level 2", "battery 187", "restore trigger", "acknowledgement 0x53", or "report 0x..".
[[nodiscard]] std::string DescribeDeviceReport(const DeviceReport& report);

}  // namespace qv
