#pragma once
// The simulated receiver behind the HID port. Each receiver is one USB node whose report
// descriptor holds the vendor command interface and a mouse; the controller presents each
// top-level collection as a device of its own, as a real adapter does, so matching reads the
// descriptor for real. Commands written to the command interface go to a FirmwareModel,
// whose answers arrive after a configurable latency through the event loop.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/hid_controller.h"
#include "platform/sim/firmware_model.h"

namespace qv {

class SimHidController;
class SimHidDevice;

struct SimReceiverOptions {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t versionNumber = 0x0105;
  std::uint8_t guard = 0;  // the firmware's check byte constant
  int latencyMs = 1;
  // Empty: the receiver's own descriptor (command interface and mouse).
  std::vector<std::uint8_t> reportDescriptor;
  bool pluggedIn = true;
};

// The standard descriptor: a mouse collection, then the command interface (usage page and
// usage 0xF1F2, report id 5, five input and six output bytes).
[[nodiscard]] std::vector<std::uint8_t> SimReceiverDescriptor();

class SimReceiver {
 public:
  // Physical plugging; the controller reports arrival or removal through the event loop.
  void PlugIn();
  void Unplug();
  [[nodiscard]] bool PluggedIn() const { return pluggedIn_; }

  // A receiver that stops answering still takes writes but sends nothing back.
  void SetAnswering(bool answering) { answering_ = answering; }
  void SetLatencyMs(int ms) { latencyMs_ = ms; }
  // Write faults of the command interface.
  void SetWriteFails(bool fails) { writeFails_ = fails; }
  void SetShortWrites(bool shortWrites) { shortWrites_ = shortWrites; }

  // Unsolicited input reports, sent after the latency like acknowledgements.
  void SendDpiLevel(std::uint8_t level);
  void SendBattery(std::uint8_t raw);
  void SendRestoreTrigger();
  // Any report at all (wrong id or length included), for tests of the receiving side.
  void SendReport(std::uint8_t reportId, std::span<const std::uint8_t> data);

  [[nodiscard]] FirmwareModel& Firmware() { return firmware_; }
  [[nodiscard]] const FirmwareModel& Firmware() const { return firmware_; }
  // Every output report written to the command interface, report id first.
  [[nodiscard]] const std::vector<std::vector<std::uint8_t>>& Written() const { return written_; }
  void ClearWritten() { written_.clear(); }
  // The device of the command interface while it is listed, else nullptr.
  [[nodiscard]] HidDevice* CommandDevice() const;

 private:
  friend class SimHidController;
  friend class SimHidDevice;
  SimReceiver(SimHidController& controller, int index, const SimReceiverOptions& options);
  [[nodiscard]] std::optional<std::size_t> Write(std::span<const std::uint8_t> report);

  SimHidController& controller_;
  int index_;
  SimReceiverOptions options_;
  FirmwareModel firmware_;
  bool pluggedIn_ = false;
  bool answering_ = true;
  bool writeFails_ = false;
  bool shortWrites_ = false;
  int latencyMs_ = 1;
  std::vector<std::vector<std::uint8_t>> written_;
};

class SimHidController final : public HidController {
 public:
  explicit SimHidController(EventLoop& loop);
  ~SimHidController() override;

  // Adds a receiver; when options.pluggedIn it is present at once (an arrival event follows).
  SimReceiver& AddReceiver(const SimReceiverOptions& options);

  void SetListener(HidControllerListener* listener) override { listener_ = listener; }
  void Enumerate(const std::function<bool(HidDevice&)>& each) override;
  [[nodiscard]] HidDevice* CheckOutByCallback(const std::function<bool(HidDevice&)>& test) override;
  void CheckIn(HidDevice* device) override;

  // Check-outs fail as if another program held the devices exclusively.
  void SetCheckOutFails(bool fails) { checkOutFails_ = fails; }

 private:
  friend class SimReceiver;
  struct PendingReport {
    std::int64_t due = 0;
    int receiver = 0;
    std::uint8_t reportId = 0;
    std::vector<std::uint8_t> data;
  };
  void Attach(SimReceiver& receiver);
  void Detach(SimReceiver& receiver);
  void Queue(SimReceiver& receiver, std::uint8_t reportId, std::span<const std::uint8_t> data,
             int latencyMs);
  void DeliverDue();
  void ArmTimer();
  void PostArrival(std::uint64_t id);
  void PostUnplug(std::uint64_t id);
  void DropDevice(std::uint64_t id);
  [[nodiscard]] SimHidDevice* FindDevice(std::uint64_t id) const;
  [[nodiscard]] std::vector<std::uint64_t> DeviceIds() const;

  EventLoop& loop_;
  HidControllerListener* listener_ = nullptr;
  std::vector<std::unique_ptr<SimReceiver>> receivers_;
  std::vector<std::unique_ptr<SimHidDevice>> devices_;
  std::deque<PendingReport> pending_;
  std::unique_ptr<Timer> timer_;
  // Tasks posted to the loop check this, so none runs after the controller is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t nextDeviceId_ = 1;
  bool checkOutFails_ = false;
};

}  // namespace qv
