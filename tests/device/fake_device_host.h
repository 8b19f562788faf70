/*
 * Answers each DeviceHost call by appending a fixed text to calls and, for some calls, setting a
 * flag a test reads afterwards. Tests either compare calls in order or count entries with Count.
 * SetConfigEntryEnabled and ShowFirmwareVersion are not logged, so their effect is seen only in
 * configEnabled and firmware.
 */
#pragma once
// Records what the device link asks of the application.

#include <string>
#include <vector>

#include "device/device_host.h"

namespace qv::test {

class FakeDeviceHost final : public DeviceHost {
 public:
  void SetUserInterfaceEnabled(bool enabled) override {
    uiEnabled = enabled;
    Log(enabled ? "enable-ui" : "disable-ui");
  }
  void StopKeyboardCapture() override { Log("stop-keyboard"); }
  void ShowMainWindow(bool show, bool forceRefresh) override {
    Log(std::string("show-window ") + (show ? "show" : "hidden") +
        (forceRefresh ? " refresh" : ""));
    // A hidden show leaves windowVisible as it was; only CloseMainWindow and HideMainWindow clear
    // it.
    if (show) windowVisible = true;
  }
  void CloseMainWindow() override {
    windowVisible = false;
    Log("close-window");
  }
  void HideMainWindow() override {
    windowVisible = false;
    Log("hide-window");
  }
  void RefreshDpiLevelDisplay() override { Log("refresh-dpi"); }
  void UpdateTrayIcon(bool connected) override {
    trayConnected = connected;
    Log(connected ? "tray-connected" : "tray-unplugged");
  }
  void SetConfigEntryEnabled(bool enabled) override { configEnabled = enabled; }
  void ShowFirmwareVersion(const std::string& version) override { firmware = version; }
  void BatteryLevelChanged() override { Log("battery-changed"); }
  void ApplyPointerSettings(const ProfileRecord&) override { Log("pointer-settings"); }
  void SaveAllProfiles() override { Log("save-profiles"); }
  void SetActiveProfile(int slot) override { Log("set-active " + std::to_string(slot)); }
  void SaveCurrentDpi(int level) override { Log("save-dpi " + std::to_string(level)); }

  // Matches whole entries only, so "save-dpi 2" is not counted for "save-dpi 20"; tests needing a
  // prefix match use rfind themselves.
  [[nodiscard]] int Count(const std::string& call) const {
    int n = 0;
    for (const auto& entry : calls) n += entry == call ? 1 : 0;
    return n;
  }

  std::vector<std::string> calls;
  bool uiEnabled = true;
  bool windowVisible = false;
  bool trayConnected = false;
  bool configEnabled = false;
  std::string firmware;

 private:
  void Log(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace qv::test
