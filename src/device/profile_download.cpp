// Writing the current profile to the mouse: the command sequence, and the rule that raises a
// 125 Hz polling rate for a while after the lighting changed.

#include "device/device_link.h"

namespace qv {

// The slot being downloaded while a download is under way, otherwise the current profile. It is
// null when the store has no record for that slot, and each Send method then returns false.
const ProfileRecord* DeviceLink::CurrentRecord() const {
  return profiles_.Record(downloadSlot_.value_or(profiles_.CurrentProfile()));
}

// A running timer means a lighting change went out at 250 Hz in place of 125 Hz, and the 125 Hz
// rate has not yet been sent back.
bool DeviceLink::RestorePending() const {
  return timerDeviceReportRate125_->Running();
}

void DeviceLink::DownloadProfile(bool makeActive) {
  Download(profiles_.CurrentProfile(), makeActive, true);
}

// Writes a slot without making it active and without saving the profile files.
void DeviceLink::DownloadSlot(int slot) {
  Download(slot, false, false);
}

void DeviceLink::Download(int slot, bool makeActive, bool saveFiles) {
  // Reports of the mouse during the download leave the records alone.
  const ProfileState::BusyScope busy(profiles_);
  // The outer state is saved here and put back at the end, so a download started inside another
  // one leaves the outer download's slot in place. downloadDone_ fires only when the outermost
  // download ends.
  const bool savedDownloading = downloading_;
  const std::optional<int> savedSlot = downloadSlot_;
  downloading_ = true;
  downloadSlot_ = slot;
  // Stopping and re-arming the timer drops any restore still pending from an earlier download.
  // This download's sequence decides afresh whether a restore is needed.
  timerDeviceReportRate125_->Stop();
  timerDeviceReportRate125_->SetInterval(kRestoreDelayMs);
  host_.StopKeyboardCapture();
  host_.SetUserInterfaceEnabled(false);
  // Starts with no failure recorded, so lastDownload_ holds only what failed during this run.
  lastFailedCommand_.reset();
  lastFailure_ = CommandResult::Acknowledged;

  if (makeActive) host_.SetActiveProfile(slot);
  bool complete = false;
  if (const ProfileRecord* profile = CurrentRecord()) {
    host_.ApplyPointerSettings(*profile);
    if (saveFiles) host_.SaveAllProfiles();
    // heldSlot_ is set before the sequence is sent, so it names this slot even when the sequence
    // then fails.
    if (ReceiverReady()) heldSlot_ = slot;
    complete = SendDownloadSequence(*profile);
  }
  // complete stays false when CurrentRecord() found no record.
  lastDownload_ = DownloadOutcome{complete, lastFailedCommand_, lastFailure_};

  host_.SetUserInterfaceEnabled(true);
  downloading_ = savedDownloading;
  downloadSlot_ = savedSlot;
  if (!downloading_ && downloadDone_) downloadDone_();
}

// Fills currentLight_ with the light and breath codes and the selected level, so
// SendDownloadSequence can compare it with lastSentLight_. storedRate_ keeps the profile's own
// rate for the later restore.
void DeviceLink::PrepareLighting(const ProfileRecord& profile) {
  const LightCodes codes = LightCodesFor(profile);
  currentLight_.SetU8(LightBlock::kLightCode, codes.light);
  currentLight_.SetU8(LightBlock::kBreathCode, codes.breath);
  storedRate_ = profile.PollingRate();
  currentLight_.SetU8(LightBlock::kSelectedLevel, SentSelectedLevel(profile));
}

bool DeviceLink::SendDownloadSequence(const ProfileRecord& profile) {
  PrepareLighting(profile);
  bool restoreWanted = false;
  bool ok = true;
  // Each loop stops at the first command that is not acknowledged, and every later step is skipped
  // once ok is false.
  for (int button = 0; button < kButtonCount && ok; ++button) ok = SendButtonAction(button);
  loop_.Sleep(kDownloadPauseMs);
  for (int level = 0; level < kDpiLevelCount && ok; ++level) ok = SendLevelColour(level);
  if (ok) {
    std::uint8_t rate = storedRate_;
    // A lighting change at 125 Hz goes out at 250 Hz; the rate is restored later.
    if (storedRate_ == kRate125Hz && currentLight_ != lastSentLight_) {
      restoreWanted = true;
      rate = kRate250Hz;
    }
    ok = SendRateAndLight(rate);
  }
  // The selected level's colour is sent once more, after the rate-and-light command.
  if (ok) ok = SendLevelColour(SentSelectedLevel(profile));
  if (ok && restoreWanted) timerDeviceReportRate125_->Start();
  // Updated even when a command failed, so the next download compares against the lighting just
  // attempted.
  lastSentLight_ = currentLight_;
  return ok;
}

bool DeviceLink::SendButtonAction(int button) {
  const ProfileRecord* profile = CurrentRecord();
  if (profile == nullptr || button < 0 || button >= kButtonCount) return false;
  const auto commands =
      ButtonActionCommands(profile->Action(button), static_cast<std::uint8_t>(button));
  for (const DeviceCommand& command : commands) {
    if (SendCommand(command) != CommandResult::Acknowledged) return false;
  }
  return true;
}

bool DeviceLink::SendLevelColour(int level) {
  const ProfileRecord* profile = CurrentRecord();
  if (profile == nullptr || level < 0 || level >= kDpiLevelCount) return false;
  const DeviceCommand command = LevelColourCommand(*profile, static_cast<std::uint8_t>(level));
  // Each level takes kLevelSize bytes starting at kLevels, so level 2 starts at kLevels + 2 *
  // kLevelSize. The command's parameters from index 1 on are copied in before sending, so the
  // block reflects them even when the send fails.
  const std::size_t at =
      LightBlock::kLevels + LightBlock::kLevelSize * static_cast<std::size_t>(level);
  for (std::size_t i = 0; i < LightBlock::kLevelSize; ++i) {
    currentLight_.SetU8(at + i, command.Param(1 + i));
  }
  return SendCommand(command) == CommandResult::Acknowledged;
}

// The light and breath codes come from currentLight_, so PrepareLighting must already have run for
// this profile.
bool DeviceLink::SendRateAndLight(std::uint8_t rateCode) {
  const LightCodes codes{currentLight_.U8(LightBlock::kLightCode),
                         currentLight_.U8(LightBlock::kBreathCode)};
  return SendCommand(RateAndLightCommand(rateCode, codes)) == CommandResult::Acknowledged;
}

void DeviceLink::TimerDeviceReportRate125Timer() {
  // Ignores a tick that arrives after a download, an unplug or SendPendingRestore has stopped the
  // timer.
  if (!timerDeviceReportRate125_->Running()) return;
  timerDeviceReportRate125_->Stop();
  (void)SendRateAndLight(storedRate_);  // a failed restore is retried by the next download
}

// Sends a pending restore at once rather than waiting for the timer. It does nothing when no
// restore is pending.
void DeviceLink::SendPendingRestore() {
  if (!timerDeviceReportRate125_->Running()) return;
  timerDeviceReportRate125_->Stop();
  // The timer is stopped first, even without a receiver, so no restore stays pending.
  if (!ReceiverReady()) return;
  // The program is ending: the command goes out, but nobody is left to wait for its answer.
  const LightCodes codes{currentLight_.U8(LightBlock::kLightCode),
                         currentLight_.U8(LightBlock::kBreathCode)};
  (void)receiver_->Write(RateAndLightCommand(storedRate_, codes).Bytes());
}

}  // namespace qv
