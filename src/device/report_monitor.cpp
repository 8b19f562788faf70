/*
 * Holds at most one receiver checked out from the HID controller and forwards its device reports.
 * The constructor registers the monitor as listener, and the destructor unregisters it and checks
 * the receiver back in. Start, arrivals and unplugs all go through TryCheckOut, which does nothing
 * while a receiver is held. DescribeDeviceReport turns one report into a short text.
 */
#include "device/report_monitor.h"

#include <cstdio>
#include <utility>

namespace qv {

ReportMonitor::ReportMonitor(HidController& hid, ReceiverIds ids, Callbacks callbacks)
    : hid_(hid), ids_(ids), callbacks_(std::move(callbacks)) {
  hid_.SetListener(this);
}

ReportMonitor::~ReportMonitor() {
  hid_.SetListener(nullptr);
  if (receiver_ != nullptr) hid_.CheckIn(receiver_);
}

void ReportMonitor::Start() {
  TryCheckOut();
}

void ReportMonitor::TryCheckOut() {
  if (receiver_ != nullptr) return;
  receiver_ = hid_.CheckOutByCallback([this](HidDevice& d) { return MatchesReceiver(&d, ids_); });
  // connected runs only when a device was actually checked out.
  if (receiver_ != nullptr && callbacks_.connected) callbacks_.connected(*receiver_);
}

void ReportMonitor::OnArrival(HidDevice& device) {
  if (MatchesReceiver(&device, ids_)) TryCheckOut();
}

void ReportMonitor::OnDeviceUnplug(HidDevice& device) {
  if (&device != receiver_) return;
  hid_.CheckIn(receiver_);
  receiver_ = nullptr;
  if (callbacks_.unplugged) callbacks_.unplugged();
  // Right after checking in, the monitor looks for another matching receiver that is already
  // present.
  TryCheckOut();
}

void ReportMonitor::OnDeviceData(HidDevice& device, std::uint8_t reportId,
                                 std::span<const std::uint8_t> data) {
  // Data from other devices or with other report ids is ignored. When FromData refuses the bytes,
  // nothing is reported.
  if (&device != receiver_ || reportId != kDeviceReportId) return;
  const auto report = DeviceReport::FromData(data);
  if (report && callbacks_.report) callbacks_.report(*report);
}

std::string DescribeDeviceReport(const DeviceReport& report) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", report.Kind());
  switch (static_cast<DeviceReportKind>(report.Kind())) {
    case DeviceReportKind::DpiLevel:
      return "dpi level " + std::to_string(report.Value());
    case DeviceReportKind::Battery:
      return "battery " + std::to_string(report.Value());
    case DeviceReportKind::RestoreTrigger:
      return "restore trigger";
  }
  // Kinds that are not DeviceReportKind values are matched against the command bytes. A report
  // whose kind equals a command byte is that command's acknowledgement; any other kind is a plain
  // report.
  switch (static_cast<CommandByte>(report.Kind())) {
    case CommandByte::RateAndLight:
    case CommandByte::ActionChunk:
    case CommandByte::ActionCommit:
    case CommandByte::SingleAction:
    case CommandByte::LevelColour:
      return std::string("acknowledgement ") + hex;
  }
  return std::string("report ") + hex;
}

}  // namespace qv
