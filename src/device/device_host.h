#pragma once
// What the device link asks of the rest of the application: the window, the tray and the
// keyboard capture, the pointer settings, and the settings and profile files. The application
// implements it; tests record the calls.

#include <string>

#include "profiles/profile_record.h"

namespace qv {

class DeviceHost {
 public:
  virtual ~DeviceHost() = default;

  // The main window takes no input while a download runs.
  virtual void SetUserInterfaceEnabled(bool enabled) = 0;
  // Ends the key capture of the function dialogs and removes the keyboard hook.
  virtual void StopKeyboardCapture() = 0;
  // A receiver was just taken, before its download: the window may be wanted once that ends.
  virtual void ReceiverArrived() {}
  // The show operation of the main window: reloads the pages when forceRefresh, and makes the
  // window visible only when show.
  virtual void ShowMainWindow(bool show, bool forceRefresh) = 0;
  // Closing with no exit requested hides the window to the tray.
  virtual void CloseMainWindow() = 0;
  virtual void HideMainWindow() = 0;
  // The sensitivity page shows the DPI level of the current profile again.
  virtual void RefreshDpiLevelDisplay() = 0;

  // The connected or unplugged tray picture.
  virtual void UpdateTrayIcon(bool connected) = 0;
  // The tray menu's Config entry.
  virtual void SetConfigEntryEnabled(bool enabled) = 0;
  // The receiver's firmware version for the help page (the application adds its caption).
  virtual void ShowFirmwareVersion(const std::string& version) = 0;
  // The link's battery level changed, or became unknown when the receiver went away.
  virtual void BatteryLevelChanged() {}

  virtual void ApplyPointerSettings(const ProfileRecord& profile) = 0;
  // Writes all five profile files.
  virtual void SaveAllProfiles() = 0;
  // Makes the slot the active profile and records it in the settings file.
  virtual void SetActiveProfile(int slot) = 0;
  // Records the DPI level the mouse last reported.
  virtual void SaveCurrentDpi(int level) = 0;
};

// A host with no window, tray or desktop settings, and no files: what is left to do is the
// device's own work. The command-line tool adds its files on top.
class HeadlessHost : public DeviceHost {
 public:
  void SetUserInterfaceEnabled(bool) override {}
  void StopKeyboardCapture() override {}
  void ShowMainWindow(bool, bool) override {}
  void CloseMainWindow() override {}
  void HideMainWindow() override {}
  void RefreshDpiLevelDisplay() override {}
  void UpdateTrayIcon(bool) override {}
  void SetConfigEntryEnabled(bool) override {}
  void ShowFirmwareVersion(const std::string&) override {}
  void ApplyPointerSettings(const ProfileRecord&) override {}
  void SaveAllProfiles() override {}
  void SetActiveProfile(int) override {}
  void SaveCurrentDpi(int) override {}
};

}  // namespace qv
