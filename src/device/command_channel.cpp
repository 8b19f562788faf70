// Sending one command and waiting for its acknowledgement; taking in the mouse's reports.

#include <algorithm>
#include <string>

#include "device/device_link.h"

namespace qv {

namespace {

// Built once from the timeout constant so the message names the real deadline; CommandResultText
// hands out its c_str, which stays valid for the program's life.
const std::string kNoAcknowledgementText =
    "no acknowledgement within " + std::to_string(kAckTimeoutMs) + " ms";

}  // namespace

const char* CommandResultText(CommandResult result) {
  switch (result) {
    case CommandResult::Acknowledged:
      return "acknowledged";
    case CommandResult::NoReceiver:
      return "no receiver";
    case CommandResult::WriteFailed:
      return "write failed";
    case CommandResult::ShortWrite:
      return "short write";
    case CommandResult::NoAcknowledgement:
      return kNoAcknowledgementText.c_str();
    case CommandResult::ReceiverGone:
      return "receiver unplugged";
    case CommandResult::Terminating:
      return "application ending";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number.
  return "unknown";
}

// Every result other than Acknowledged is false here; the reason is still kept by Fail for the
// caller to read.
bool DeviceLink::SendDeviceCommand(std::uint8_t command, const CommandParams& params) {
  return SendCommand(DeviceCommand(command, params)) == CommandResult::Acknowledged;
}

CommandResult DeviceLink::SendCommand(const DeviceCommand& command) {
  // Nothing is written and the acknowledgement timer is left as it was.
  if (!ReceiverReady()) return Fail(command, CommandResult::NoReceiver);
  // Keeps the command byte and its five parameters, so that HandleDeviceReport can compare an
  // incoming report's kind with lastCommand_[0].
  std::copy_n(command.Bytes().begin() + DeviceCommand::kCommandOffset, lastCommand_.size(),
              lastCommand_.begin());
  // The timer is stopped before its interval changes so that a run left over from a Pause cannot
  // end the new deadline; its handler stops it, and the wait reads the deadline as past once it no
  // longer runs.
  timerDevAck_->Stop();
  timerDevAck_->SetInterval(kAckTimeoutMs);
  timerDevAck_->Start();
  ackPending_ = true;

  const auto written = receiver_->Write(command.Bytes());
  if (!written) return Fail(command, CommandResult::WriteFailed);
  // A count other than the full six bytes is a short write, even though some bytes went out.
  if (*written != kDeviceCommandSize) return Fail(command, CommandResult::ShortWrite);

  const CommandResult result = AwaitAcknowledgement();
  if (result != CommandResult::Acknowledged) return Fail(command, result);
  const auto byte = static_cast<CommandByte>(command.Command());
  // The mouse needs time to store an action before it takes the next command.
  if (byte == CommandByte::ActionCommit || byte == CommandByte::SingleAction) {
    Pause(kCommandPauseMs);
  }
  return CommandResult::Acknowledged;
}

CommandResult DeviceLink::AwaitAcknowledgement() {
  // The loop may give up early (terminating); the state below tells why the wait ended.
  (void)loop_.WaitUntil([this] {
    return loop_.Terminating() || !ReceiverReady() || !ackPending_ || !timerDevAck_->Running();
  });
  // The checks run in this order, so an acknowledgement that arrived counts even if the
  // application began terminating or the receiver went away in the same wait; only after those
  // does the stopped timer mean no acknowledgement.
  if (!ackPending_) return CommandResult::Acknowledged;
  if (loop_.Terminating()) return CommandResult::Terminating;
  if (!ReceiverReady()) return CommandResult::ReceiverGone;
  return CommandResult::NoAcknowledgement;
}

// Shares the acknowledgement timer, so it must not run while an acknowledgement is awaited; it
// ends when the timer's handler stops it or the loop terminates.
void DeviceLink::Pause(int ms) {
  timerDevAck_->Stop();
  timerDevAck_->SetInterval(ms);
  timerDevAck_->Start();
  (void)loop_.WaitUntil([this] { return loop_.Terminating() || !timerDevAck_->Running(); });
}

// Returns the result unchanged so a caller can end with return Fail(...), while the failing
// command stays readable afterwards.
CommandResult DeviceLink::Fail(const DeviceCommand& command, CommandResult result) {
  lastFailedCommand_ = command;
  lastFailure_ = result;
  return result;
}

void DeviceLink::HidCtrlDeviceData(HidDevice& device, std::uint8_t reportId,
                                   std::span<const std::uint8_t> data) {
  // Reports are dropped before the shell sets the ready flag, while terminating, from any device
  // but the receiver in use, and while the receiver is not ready.
  if (!Running() || &device != receiver_ || !ReceiverReady()) return;
  if (reportId != kDeviceReportId) return;
  const auto report = DeviceReport::FromData(data);
  if (!report) return;
  // Copied into lastReport_ because HandleDeviceReport reads the member, not a parameter.
  std::copy(report->Bytes().begin(), report->Bytes().end(), lastReport_.begin());
  HandleDeviceReport();
}

ProfileRecord* DeviceLink::ActiveRecord() {
  return profiles_.Record(profiles_.ActiveProfile());
}

void DeviceLink::HandleDeviceReport() {
  const std::uint8_t kind = lastReport_[DeviceReport::kKindOffset];
  if (kind == static_cast<std::uint8_t>(DeviceReportKind::RestoreTrigger)) {
    // The delay is only pushed back when a restore is already pending; a stopped timer is not
    // started by this report.
    if (timerDeviceReportRate125_->Running()) {
      timerDeviceReportRate125_->Stop();
      timerDeviceReportRate125_->SetInterval(kRestoreTriggerDelayMs);
      timerDeviceReportRate125_->Start();
    }
  } else if (kind == static_cast<std::uint8_t>(DeviceReportKind::DpiLevel)) {
    const std::uint8_t level = lastReport_[DeviceReport::kValueOffset];
    // Levels outside the table are dropped, and a repeat of the last reported level costs nothing,
    // which keeps a flood of identical reports cheap.
    if (level < kDpiLevelCount && level != profiles_.LastReportedDpi()) {
      profiles_.SetLastReportedDpi(level);
      bool refresh = false;
      // While the profiles are busy the record is left alone, but the level is still saved and
      // followed.
      ProfileRecord* active = profiles_.Busy() ? nullptr : ActiveRecord();
      if (active != nullptr && active->SelectedLevel() != level) {
        active->SetSelectedLevel(level);
        // The page is refreshed only when the active profile is the one on show.
        refresh = profiles_.ActiveProfile() == profiles_.CurrentProfile();
      }
      FollowDpiLevel(refresh);
    }
  } else if (kind == static_cast<std::uint8_t>(DeviceReportKind::Battery)) {
    if (battery_.Reading(lastReport_[DeviceReport::kValueOffset])) host_.BatteryLevelChanged();
  }
  // Every kind, including the three above, also ends the wait when it equals the last command
  // byte: the acknowledgement is a report echoing the command.
  if (kind == lastCommand_[0]) ackPending_ = false;
}

// The refresh wish is ORed in so that a later report needing none cannot cancel it; only a stopped
// timer handles a report at once.
void DeviceLink::FollowDpiLevel(bool refresh) {
  dpiSavePending_ = true;
  dpiRefreshPending_ = dpiRefreshPending_ || refresh;
  if (dpiFollow_->Running()) return;
  DpiFollowTimer();
  dpiFollow_->Start();
}

// Example: reports at 0, 30 and 60 ms save at 0 ms, the 60 ms level at the 100 ms tick, and the
// 200 ms tick finds nothing and stops, so the next report is again handled at once.
void DeviceLink::DpiFollowTimer() {
  if (!dpiSavePending_) {
    dpiFollow_->Stop();
    return;
  }
  dpiSavePending_ = false;
  host_.SaveCurrentDpi(profiles_.LastReportedDpi());
  if (dpiRefreshPending_) {
    dpiRefreshPending_ = false;
    host_.RefreshDpiLevelDisplay();
  }
}

// Writes a pending level without refreshing the display.
void DeviceLink::FlushDpiLevel() {
  dpiFollow_->Stop();
  if (!dpiSavePending_) return;
  dpiSavePending_ = false;
  host_.SaveCurrentDpi(profiles_.LastReportedDpi());
}

}  // namespace qv
