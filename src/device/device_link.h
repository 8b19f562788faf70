#pragma once
// The device link: finds the receiver among the HID devices and takes it into use, sends
// commands one at a time with their acknowledgement wait, dispatches the mouse's reports,
// writes whole profiles to the mouse and keeps the connection display in step. Everything
// runs on the event loop's thread; the waits keep that loop running.
//
// The link listens to the controller from its construction. At start the shell sets the
// ready flag, calls UpdateConnectionState (the unplugged display) and then Enumerate, which
// takes a receiver that is already plugged in; later ones arrive through the controller.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "device/battery_level.h"
#include "device/device_command.h"
#include "device/device_host.h"
#include "device/light_block.h"
#include "device/profile_commands.h"
#include "hid/receiver_match.h"
#include "platform/event_loop.h"
#include "platform/hid_controller.h"
#include "profiles/profile_record.h"
#include "profiles/profile_state.h"
#include "protocol/device_protocol.h"

namespace qv {

// How one command ended.
enum class CommandResult : std::uint8_t {
  Acknowledged,
  NoReceiver,  // nothing written
  WriteFailed,
  ShortWrite,
  NoAcknowledgement,  // the deadline passed
  ReceiverGone,       // unplugged during the wait
  Terminating,        // written, but the application is ending
};
[[nodiscard]] const char* CommandResultText(CommandResult result);

// How the last download ended: the first command that failed, if any.
struct DownloadOutcome {
  bool complete = false;
  std::optional<DeviceCommand> failedCommand;
  CommandResult failure = CommandResult::Acknowledged;
};

class DeviceLink final : public HidControllerListener {
 public:
  // The mouse may report levels thousands of times a second: the file and the display follow
  // at most once per this interval, the first report at once and the latest one last.
  static constexpr int kDpiFollowMs = 100;

  // The profiles and settings own what the link reads and changes of them (the records, the
  // slots, the busy flag, the DPI level last reported); `profiles` outlives the link.
  DeviceLink(EventLoop& loop, HidController& hid, DeviceHost& host, ProfileState& profiles,
             ReceiverIds ids);
  ~DeviceLink() override;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Start-up state kept by the shell.
  void SetAppReady(bool ready) { appReady_ = ready; }
  void SetShowOnFirstArrival(bool show) { showOnFirstArrival_ = show; }
  [[nodiscard]] bool ShowOnFirstArrival() const { return showOnFirstArrival_; }

  // Receiver discovery.
  [[nodiscard]] bool MatchReceiver(HidDevice* device) const {
    return MatchesReceiver(device, ids_);
  }
  void HidCtrlArrival(HidDevice& device);
  [[nodiscard]] bool HidCtrlEnumerate(HidDevice& device);
  void HidCtrlDeviceUnplug(HidDevice& device);
  // Walks the devices present and takes the first receiver.
  void Enumerate();
  [[nodiscard]] bool ReceiverReady() const;
  [[nodiscard]] HidDevice* Receiver() const { return receiver_; }
  // When the receiver was last taken into use (the loop's clock), if ever.
  [[nodiscard]] std::optional<std::int64_t> LastArrivalMs() const { return lastArrivalMs_; }

  // Command channel.
  [[nodiscard]] bool SendDeviceCommand(std::uint8_t command, const CommandParams& params);
  [[nodiscard]] CommandResult SendCommand(const DeviceCommand& command);
  void HidCtrlDeviceData(HidDevice& device, std::uint8_t reportId,
                         std::span<const std::uint8_t> data);
  void HandleDeviceReport();
  [[nodiscard]] bool AckPending() const { return ackPending_; }

  // Profile download.
  void DownloadProfile(bool makeActive);
  // Writes the profile of a slot to the mouse and gives the desktop its pointer settings,
  // leaving the active slot and the files alone: the profile of a game that has the focus.
  void DownloadSlot(int slot);
  // The slot last written to the mouse (also when that write stopped early), if any.
  [[nodiscard]] std::optional<int> HeldSlot() const { return heldSlot_; }
  // Called after each download that was not nested in another.
  void SetDownloadDoneHandler(std::function<void()> handler) { downloadDone_ = std::move(handler); }
  [[nodiscard]] bool Downloading() const { return downloading_; }
  [[nodiscard]] bool SendButtonAction(int button);
  [[nodiscard]] bool SendLevelColour(int level);
  [[nodiscard]] bool SendRateAndLight(std::uint8_t rateCode);
  void TimerDeviceReportRate125Timer();
  [[nodiscard]] bool RestorePending() const;
  // At shut-down: a pending restore is written at once, and its answer is not awaited
  // whatever state the loop is in.
  void SendPendingRestore();
  [[nodiscard]] const DownloadOutcome& LastDownload() const { return lastDownload_; }
  [[nodiscard]] const LightBlock& CurrentLight() const { return currentLight_; }
  [[nodiscard]] const LightBlock& LastSentLight() const { return lastSentLight_; }

  // Connection status.
  void UpdateConnectionState();

  // The battery level of the receiver in use; none before its first valid reading.
  void SetBatteryConstants(const BatteryConstants& constants) { battery_.SetConstants(constants); }
  [[nodiscard]] const std::optional<BatteryReading>& Battery() const { return battery_.Shown(); }

  // Writes a reported DPI level that is still waiting for its turn (at shut-down).
  void FlushDpiLevel();

  // HidControllerListener
  void OnArrival(HidDevice& device) override { HidCtrlArrival(device); }
  void OnDeviceUnplug(HidDevice& device) override { HidCtrlDeviceUnplug(device); }
  void OnDeviceData(HidDevice& device, std::uint8_t reportId,
                    std::span<const std::uint8_t> data) override {
    HidCtrlDeviceData(device, reportId, data);
  }

 private:
  [[nodiscard]] bool Running() const { return appReady_ && !loop_.Terminating(); }
  [[nodiscard]] CommandResult AwaitAcknowledgement();
  void Pause(int ms);
  void PrepareLighting(const ProfileRecord& profile);
  [[nodiscard]] bool SendDownloadSequence(const ProfileRecord& profile);
  // The download of `slot`: made active and saved with the other profiles when asked.
  void Download(int slot, bool makeActive, bool saveFiles);
  // The record of currentProfile; nullptr when the slot lies outside the table.
  [[nodiscard]] const ProfileRecord* CurrentRecord() const;
  [[nodiscard]] ProfileRecord* ActiveRecord();
  CommandResult Fail(const DeviceCommand& command, CommandResult result);
  void FollowDpiLevel(bool refresh);
  void DpiFollowTimer();

  EventLoop& loop_;
  HidController& hid_;
  DeviceHost& host_;
  ProfileState& profiles_;
  ReceiverIds ids_;

  bool appReady_ = false;
  bool showOnFirstArrival_ = true;
  HidDevice* receiver_ = nullptr;
  std::optional<std::int64_t> lastArrivalMs_;
  bool downloading_ = false;
  std::optional<int> downloadSlot_;  // the slot being written; currentProfile otherwise
  std::optional<int> heldSlot_;
  std::function<void()> downloadDone_;

  std::unique_ptr<Timer> timerDevAck_;
  std::array<std::uint8_t, 1 + kDeviceCommandParams> lastCommand_{};
  bool ackPending_ = false;
  std::array<std::uint8_t, kDeviceReportSize> lastReport_{};

  BatteryLevel battery_;

  std::unique_ptr<Timer> dpiFollow_;
  bool dpiSavePending_ = false;
  bool dpiRefreshPending_ = false;

  std::unique_ptr<Timer> timerDeviceReportRate125_;
  LightBlock currentLight_;
  LightBlock lastSentLight_;
  std::uint8_t storedRate_ = 0;
  DownloadOutcome lastDownload_;
  std::optional<DeviceCommand> lastFailedCommand_;
  CommandResult lastFailure_ = CommandResult::Acknowledged;
};

}  // namespace qv
