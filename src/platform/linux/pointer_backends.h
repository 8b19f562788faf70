#pragma once
// The desktop pointer settings backend for this session: the one the environment asks for,
// or the no-op backend when what it needs (a schema, a D-Bus service, an X server) is missing.

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/pointer_backend_choice.h"
#include "platform/pointer_settings_backend.h"

namespace qv::linux_pointer {

// Reads nothing and changes nothing: every setting is "not available".
class NoopPointerSettings final : public PointerSettingsBackend {
 public:
  std::string_view Name() const override { return "none"; }
  PointerReading<MouseAcceleration> GetAcceleration() override {
    return PointerReading<MouseAcceleration>::NotAvailable();
  }
  bool SetAcceleration(const MouseAcceleration&) override { return false; }
  PointerReading<int> GetSpeed() override { return PointerReading<int>::NotAvailable(); }
  bool SetSpeed(int) override { return false; }
  PointerReading<int> GetDoubleClickTime() override { return PointerReading<int>::NotAvailable(); }
  bool SetDoubleClickTime(int) override { return false; }
  PointerReading<int> GetWheelLines() override { return PointerReading<int>::NotAvailable(); }
  bool SetWheelLines(int) override { return false; }
};

// Builds the backend of `choice`; `log` gets one line saying which backend answers and why.
// followNewDevices: a program that runs on gives pointers plugged in later the same values
// (a one-shot command does not need to).
[[nodiscard]] std::unique_ptr<PointerSettingsBackend> CreatePointerSettingsBackend(
    const PointerBackendChoice& choice, const std::function<void(const std::string&)>& log,
    bool followNewDevices = true);

}  // namespace qv::linux_pointer
