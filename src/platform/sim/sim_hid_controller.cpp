/*
 * SimHidController owns the receivers and one SimHidDevice per collection parsed from each
 * receiver's descriptor. Arrivals, unplugs and delayed drops go through the event loop, and a
 * shared alive_ flag turns them into no-ops once the controller is gone. A write to a command
 * interface reaches that receiver's FirmwareModel. Any answer, and any unsolicited report, is
 * queued with the receiver's latency in pending_, kept sorted by due time. A single timer delivers
 * pending reports to the listener only while the receiver's command device is checked out.
 */
#include "platform/sim/sim_hid_controller.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "hid/receiver_match.h"
#include "hid/report_descriptor.h"

namespace qv {

class SimHidDevice final : public HidDevice {
 public:
  SimHidDevice(std::uint64_t id, SimReceiver& receiver, std::size_t collection,
               CollectionFacts facts, HidAttributes attributes)
      : id_(id),
        receiver_(receiver),
        collection_(collection),
        facts_(std::move(facts)),
        attributes_(attributes) {}

  // For example, the second collection of the first receiver is "sim:receiver0/collection1".
  std::string Path() const override {
    return "sim:receiver" + std::to_string(receiver_.index_) + "/collection" +
           std::to_string(collection_);
  }
  HidAttributes Attributes() const override { return attributes_; }
  std::optional<HidCaps> Caps() const override { return facts_.caps; }
  std::optional<std::vector<HidValueCap>> ValueCaps(HidReportType type,
                                                    std::size_t maxCount) const override {
    const auto& caps =
        type == HidReportType::Input ? facts_.inputValueCaps : facts_.outputValueCaps;
    // Copies at most maxCount caps, in their stored order.
    const auto count = std::min(maxCount, caps.size());
    return std::vector<HidValueCap>(caps.begin(),
                                    caps.begin() + static_cast<std::ptrdiff_t>(count));
  }
  std::optional<std::size_t> Write(std::span<const std::uint8_t> report) override {
    // Only the collection matching the command usage page and usage accepts writes; writes to any
    // other collection fail.
    if (!pluggedIn_ || !IsCommandInterface()) return std::nullopt;
    return receiver_.Write(report);
  }
  bool PluggedIn() const override { return pluggedIn_; }
  bool CheckedOut() const override { return checkedOut_; }

  [[nodiscard]] bool IsCommandInterface() const {
    return facts_.caps.usagePage == kCommandUsagePage && facts_.caps.usage == kCommandUsage;
  }

  std::uint64_t id_;
  SimReceiver& receiver_;
  std::size_t collection_;
  CollectionFacts facts_;
  HidAttributes attributes_;
  bool pluggedIn_ = true;
  bool checkedOut_ = false;
};

std::vector<std::uint8_t> SimReceiverDescriptor() {
  return {
      // Mouse: five buttons, 16-bit X and Y, wheel; report id 1.
      0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00,  //
      0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05,  //
      0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x03, 0x81, 0x01,              //
      0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F,  //
      0x75, 0x10, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F,  //
      0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0,                          //
      // Command interface: usage page and usage 0xF1F2, report id 5, five bytes in, six out.
      0x06, 0xF2, 0xF1, 0x0A, 0xF2, 0xF1, 0xA1, 0x01, 0x85, 0x05,                    //
      0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x05, 0x81, 0x02,  //
      0x09, 0x02, 0x75, 0x08, 0x95, 0x06, 0x91, 0x02, 0xC0,                          //
  };
}

// --- SimReceiver -----------------------------------------------------------------------------

SimReceiver::SimReceiver(SimHidController& controller, int index, const SimReceiverOptions& options)
    : controller_(controller),
      index_(index),
      options_(options),
      firmware_(options.guard),
      latencyMs_(options.latencyMs) {
  // An empty descriptor in the options is replaced by the built-in one.
  if (options_.reportDescriptor.empty()) options_.reportDescriptor = SimReceiverDescriptor();
}

void SimReceiver::PlugIn() {
  // Repeated calls do nothing; each real plug-in makes new devices with fresh ids.
  if (pluggedIn_) return;
  pluggedIn_ = true;
  controller_.Attach(*this);
}

void SimReceiver::Unplug() {
  if (!pluggedIn_) return;
  pluggedIn_ = false;
  controller_.Detach(*this);
}

void SimReceiver::SendDpiLevel(std::uint8_t level) {
  const FirmwareReport report = FirmwareModel::DpiLevelReport(level);
  SendReport(5, report);
}

void SimReceiver::SendBattery(std::uint8_t raw) {
  const FirmwareReport report = FirmwareModel::BatteryReport(raw);
  SendReport(5, report);
}

void SimReceiver::SendRestoreTrigger() {
  const FirmwareReport report = FirmwareModel::RestoreTriggerReport();
  SendReport(5, report);
}

void SimReceiver::SendReport(std::uint8_t reportId, std::span<const std::uint8_t> data) {
  // Reports sent while unplugged are dropped.
  if (pluggedIn_) controller_.Queue(*this, reportId, data, latencyMs_);
}

std::optional<std::size_t> SimReceiver::Write(std::span<const std::uint8_t> report) {
  if (!pluggedIn_ || writeFails_) return std::nullopt;
  // Every write is logged, whatever its report id or size.
  written_.emplace_back(report.begin(), report.end());
  // Only report id 5 followed by at least six bytes reaches the firmware, and bytes past the sixth
  // command byte are ignored.
  if (report.size() >= 1 + kFirmwareCommandSize && report[0] == 5) {
    const auto outcome = firmware_.Take(report.subspan<1, kFirmwareCommandSize>());
    if (answering_ && outcome.answer) {
      controller_.Queue(*this, 5, *outcome.answer, latencyMs_);
    }
  }
  // A short write reports one byte fewer than it was given.
  return shortWrites_ ? report.size() - 1 : report.size();
}

HidDevice* SimReceiver::CommandDevice() const {
  for (const auto& device : controller_.devices_) {
    // Devices left over from an earlier plug-in are unplugged, so after a replug this finds the
    // new one.
    if (&device->receiver_ == this && device->pluggedIn_ && device->IsCommandInterface()) {
      return device.get();
    }
  }
  return nullptr;
}

// --- SimHidController ------------------------------------------------------------------------

SimHidController::SimHidController(EventLoop& loop) : loop_(loop), timer_(loop.CreateTimer()) {
  timer_->SetHandler([this] { DeliverDue(); });
}

// Posted tasks hold only a weak reference to alive_, so they see false (or an expired pointer) and
// skip their work.
SimHidController::~SimHidController() {
  *alive_ = false;
}

SimReceiver& SimHidController::AddReceiver(const SimReceiverOptions& options) {
  const int index = static_cast<int>(receivers_.size());
  // The index is the receiver's position in receivers_, and pending reports use it to find the
  // receiver again.
  receivers_.push_back(std::unique_ptr<SimReceiver>(new SimReceiver(*this, index, options)));
  SimReceiver& receiver = *receivers_.back();
  if (options.pluggedIn) receiver.PlugIn();
  return receiver;
}

void SimHidController::Attach(SimReceiver& receiver) {
  // Each collection becomes its own device, and each device gets a fresh id and its own arrival
  // event.
  const ReportDescriptor descriptor = ParseReportDescriptor(receiver.options_.reportDescriptor);
  const HidAttributes attributes{receiver.options_.vendorId, receiver.options_.productId,
                                 receiver.options_.versionNumber};
  for (std::size_t i = 0; i < descriptor.collections.size(); ++i) {
    const std::uint64_t id = nextDeviceId_++;
    devices_.push_back(
        std::make_unique<SimHidDevice>(id, receiver, i, descriptor.collections[i], attributes));
    PostArrival(id);
  }
}

void SimHidController::Detach(SimReceiver& receiver) {
  // Reports still waiting for this receiver are discarded, so none arrives after the unplug.
  std::erase_if(pending_, [&](const PendingReport& r) { return r.receiver == receiver.index_; });
  for (const auto& device : devices_) {
    // Devices already unplugged by an earlier Detach are skipped, so no device gets two unplug
    // events.
    if (&device->receiver_ != &receiver || !device->pluggedIn_) continue;
    device->pluggedIn_ = false;
    PostUnplug(device->id_);
  }
}

void SimHidController::PostArrival(std::uint64_t id) {
  loop_.Post([this, alive = std::weak_ptr<bool>(alive_), id] {
    const auto token = alive.lock();
    if (!token || !*token) return;
    SimHidDevice* device = FindDevice(id);
    // A device unplugged before this task runs gets no arrival.
    if (device != nullptr && device->pluggedIn_ && listener_ != nullptr) {
      listener_->OnArrival(*device);
    }
  });
}

void SimHidController::PostUnplug(std::uint64_t id) {
  loop_.Post([this, alive = std::weak_ptr<bool>(alive_), id] {
    const auto token = alive.lock();
    if (!token || !*token) return;
    if (SimHidDevice* device = FindDevice(id); device != nullptr && listener_ != nullptr) {
      listener_->OnDeviceUnplug(*device);
    }
    // A device still checked out stays until it is checked in.
    if (SimHidDevice* device = FindDevice(id); device != nullptr && !device->checkedOut_) {
      DropDevice(id);
    }
  });
}

std::vector<std::uint64_t> SimHidController::DeviceIds() const {
  std::vector<std::uint64_t> ids;
  for (const auto& device : devices_) ids.push_back(device->id_);
  return ids;
}

void SimHidController::Enumerate(const std::function<bool(HidDevice&)>& each) {
  // Handlers may run a whole download meanwhile, so the list is walked by id.
  for (const std::uint64_t id : DeviceIds()) {
    SimHidDevice* device = FindDevice(id);
    // Unplugged devices that still wait to be dropped are not offered.
    if (device == nullptr || !device->pluggedIn_) continue;
    if (!each(*device)) return;
  }
}

HidDevice* SimHidController::CheckOutByCallback(const std::function<bool(HidDevice&)>& test) {
  // checkOutFails_ makes every check-out fail.
  if (checkOutFails_) return nullptr;
  for (const std::uint64_t id : DeviceIds()) {
    SimHidDevice* device = FindDevice(id);
    // A device is handed out to only one holder at a time, and the first untaken match wins.
    if (device == nullptr || device->checkedOut_ || !device->pluggedIn_) continue;
    if (test(*device)) {
      device->checkedOut_ = true;
      return device;
    }
  }
  return nullptr;
}

void SimHidController::CheckIn(HidDevice* device) {
  for (const auto& listed : devices_) {
    // A pointer the controller does not list is ignored.
    if (listed.get() != device) continue;
    listed->checkedOut_ = false;
    if (!listed->pluggedIn_) {
      // Dropped later: the caller may still be inside the unplug event of this device.
      loop_.Post([this, alive = std::weak_ptr<bool>(alive_), id = listed->id_] {
        const auto token = alive.lock();
        if (token && *token) DropDevice(id);
      });
    }
    return;
  }
}

void SimHidController::DropDevice(std::uint64_t id) {
  // Destroys the device, so any pointer to it from Enumerate or a check-out is no longer valid.
  std::erase_if(devices_, [id](const auto& device) { return device->id_ == id; });
}

SimHidDevice* SimHidController::FindDevice(std::uint64_t id) const {
  for (const auto& device : devices_) {
    if (device->id_ == id) return device.get();
  }
  return nullptr;
}

void SimHidController::Queue(SimReceiver& receiver, std::uint8_t reportId,
                             std::span<const std::uint8_t> data, int latencyMs) {
  // A negative latency counts as zero.
  PendingReport report{loop_.NowMs() + std::max(latencyMs, 0), receiver.index_, reportId,
                       std::vector<std::uint8_t>(data.begin(), data.end())};
  // Keep the queue in delivery order; equal times keep their sending order.
  const auto at = std::upper_bound(
      pending_.begin(), pending_.end(), report.due,
      [](std::int64_t due, const PendingReport& queued) { return due < queued.due; });
  // Inserted after every entry with the same due time. For example, with queued dues 10, 20 and
  // 20, a new report due at 20 goes last.
  pending_.insert(at, std::move(report));
  // Re-armed every time, so the timer always aims at the earliest report.
  ArmTimer();
}

void SimHidController::ArmTimer() {
  if (pending_.empty()) {
    timer_->Stop();
    return;
  }
  // For example, a front report due at 150 with the clock at 100 gives a 50 ms wait; an overdue
  // report gives 0.
  const std::int64_t wait = std::max<std::int64_t>(0, pending_.front().due - loop_.NowMs());
  timer_->SetInterval(static_cast<int>(wait));
  timer_->Start();
}

void SimHidController::DeliverDue() {
  // Stopped first, because the listener may queue more reports while this loop runs; the ArmTimer
  // call at the end sets the next wait.
  timer_->Stop();
  while (!pending_.empty() && pending_.front().due <= loop_.NowMs()) {
    PendingReport report = std::move(pending_.front());
    pending_.pop_front();
    SimReceiver& receiver = *receivers_[static_cast<std::size_t>(report.receiver)];
    auto* device = static_cast<SimHidDevice*>(receiver.CommandDevice());
    // The report is dropped when there is no listener or when the receiver has no checked-out
    // command device.
    if (device != nullptr && device->checkedOut_ && listener_ != nullptr) {
      listener_->OnDeviceData(*device, report.reportId, report.data);
    }
  }
  ArmTimer();
}

}  // namespace qv
