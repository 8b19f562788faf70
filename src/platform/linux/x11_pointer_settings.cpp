/*
 * Pointer speed and acceleration for X11, applied to every libinput pointer through
 * X11PointerDevices. Getters read each device, fold the per-device values with ReadingOfDevices,
 * and remember the result in KnownValues. Setters remember the requested value first, then write
 * it to every device. With watch set, a second connection on its own thread waits for devices
 * being added or enabled and gives all pointers the known values, so a mouse plugged in later
 * matches the rest. Double-click time and wheel lines report not available.
 */
#include "platform/linux/x11_pointer_settings.h"

#include <mutex>
#include <optional>
#include <vector>

#include "base/pointer_units.h"
#include "platform/linux/device_readings.h"
#include "platform/linux/fd_watch_thread.h"

namespace qv::linux_pointer {
namespace {

// The desktop's values as this program last read or wrote them, shared with the watch thread.
class KnownValues {
 public:
  // Every accessor locks, because the main thread writes these values while the watch thread reads
  // them in ReapplyKnownValues.
  void SetSpeed(double speed) {
    const std::lock_guard lock(mutex_);
    speed_ = speed;
  }
  void SetAcceleration(bool on) {
    const std::lock_guard lock(mutex_);
    acceleration_ = on;
  }
  [[nodiscard]] std::optional<double> Speed() const {
    const std::lock_guard lock(mutex_);
    return speed_;
  }
  [[nodiscard]] std::optional<bool> Acceleration() const {
    const std::lock_guard lock(mutex_);
    return acceleration_;
  }

 private:
  mutable std::mutex mutex_;
  // Empty until the first read or write, and ReapplyKnownValues skips an empty value rather than
  // imposing a default.
  std::optional<double> speed_;
  std::optional<bool> acceleration_;
};

// The profile flags in the length the device has (2, or 3 with a custom profile).
std::vector<int> FlagsFor(bool on, std::size_t count) {
  // Keeps only as many leading flags as the device holds. A count beyond the full set is clamped
  // to it, so two-flag and three-flag devices each get the length they expect.
  const AccelProfileFlags all = AccelProfileFlagsFor(on);
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
}

bool WriteAcceleration(X11PointerDevices& x, int device, bool on) {
  const auto flags = x.AccelProfileFlags(device);
  if (!flags) return false;
  // Already matching: nothing is written, so the device's property is left unchanged.
  if (AccelerationFromProfileFlags(*flags) == on) return true;
  return x.SetAccelProfileFlags(device, FlagsFor(on, flags->size()));
}

bool WriteSpeed(X11PointerDevices& x, int device, double speed) {
  const auto current = x.AccelSpeed(device);
  // Compared as floats because the property stores a float. The double 0.3 and a stored float 0.3
  // are equal after narrowing, so no rewrite happens.
  if (current && static_cast<float>(*current) == static_cast<float>(speed)) return true;
  return x.SetAccelSpeed(device, speed);
}

// Gives every pointer the known values; the ones that already have them are not touched.
void ReapplyKnownValues(X11PointerDevices& x, const KnownValues& known) {
  const std::optional<double> speed = known.Speed();
  const std::optional<bool> acceleration = known.Acceleration();
  // Write results are ignored, so one device refusing does not stop the others.
  for (const X11PointerDevice& device : x.LibinputPointers()) {
    if (acceleration) (void)WriteAcceleration(x, device.id, *acceleration);
    if (speed) (void)WriteSpeed(x, device.id, *speed);
  }
}

class X11PointerSettings final : public PointerSettingsBackend {
 public:
  explicit X11PointerSettings(std::unique_ptr<X11PointerDevices> x) : x_(std::move(x)) {}
  ~X11PointerSettings() override { watch_.reset(); }  // the thread uses known_
  X11PointerSettings(const X11PointerSettings&) = delete;
  X11PointerSettings& operator=(const X11PointerSettings&) = delete;

  // The watcher is a second connection, because one X11PointerDevices is not to be shared between
  // threads; the thread touches only it and known_. If it cannot select events, the settings still
  // work without watching.
  void Watch(std::unique_ptr<X11PointerDevices> watcher) {
    if (!watcher || !watcher->SelectHierarchyEvents()) return;
    watcher_ = std::move(watcher);
    watch_ = linux_hid::FdWatchThread::Start(watcher_->ConnectionFd(), [this] {
      // Returning true keeps the thread running even when reapplying fails on some device.
      if (watcher_->DrainDeviceAdded()) ReapplyKnownValues(*watcher_, known_);
      return true;
    });
  }

  std::string_view Name() const override { return "x11"; }

  PointerReading<MouseAcceleration> GetAcceleration() override {
    std::vector<std::optional<bool>> values;
    for (const X11PointerDevice& device : x_->LibinputPointers()) {
      const auto flags = x_->AccelProfileFlags(device.id);
      // A device whose flags cannot be read still adds an empty entry, so every listed device is
      // counted.
      values.push_back(flags ? AccelerationFromProfileFlags(*flags) : std::nullopt);
    }
    const PointerReading<bool> on = ReadingOfDevices(values);
    // A failed reading leaves the known value unchanged.
    if (!on.Ok()) return {on.status, {}, false};
    known_.SetAcceleration(on.value);
    // Only the third field carries the state, as 1 or 0; the first two are always 0.
    return PointerReading<MouseAcceleration>::Of({0, 0, on.value ? 1 : 0}, on.mixed);
  }
  bool SetAcceleration(const MouseAcceleration& value) override {
    // Any non-zero acceleration means on.
    const bool on = value.acceleration != 0;
    // Remembered before writing, so even if a device refuses, the watch thread gives later devices
    // the requested value.
    known_.SetAcceleration(on);
    return ForEachDevice([&](int device) { return WriteAcceleration(*x_, device, on); });
  }

  PointerReading<int> GetSpeed() override {
    std::vector<std::optional<double>> values;
    for (const X11PointerDevice& device : x_->LibinputPointers()) {
      values.push_back(x_->AccelSpeed(device.id));
    }
    const PointerReading<double> speed = ReadingOfDevices(values);
    if (!speed.Ok()) return {speed.status, 0, false};
    known_.SetSpeed(speed.value);
    // The known value keeps the devices' exact double; only the reply is converted to pointer
    // units.
    return PointerReading<int>::Of(PointerSpeedFromDesktopSpeed(speed.value), speed.mixed);
  }
  bool SetSpeed(int speed) override {
    // Converted once: the same double is remembered and written to each device.
    const double desktop = DesktopSpeedFromPointerSpeed(speed);
    known_.SetSpeed(desktop);
    return ForEachDevice([&](int device) { return WriteSpeed(*x_, device, desktop); });
  }

  // This backend has neither setting, so getters report not available and setters report failure.
  PointerReading<int> GetDoubleClickTime() override { return PointerReading<int>::NotAvailable(); }
  bool SetDoubleClickTime(int) override { return false; }
  PointerReading<int> GetWheelLines() override { return PointerReading<int>::NotAvailable(); }
  bool SetWheelLines(int) override { return false; }

 private:
  // True when there was a device and every one took the value.
  template <class Write>
  bool ForEachDevice(const Write& write) {
    const auto devices = x_->LibinputPointers();
    // With no pointers listed, the result is false.
    bool ok = !devices.empty();
    // write runs before the &&, so each device is still written after an earlier failure.
    for (const X11PointerDevice& device : devices) ok = write(device.id) && ok;
    return ok;
  }

  std::unique_ptr<X11PointerDevices> x_;
  KnownValues known_;
  std::unique_ptr<X11PointerDevices> watcher_;
  std::unique_ptr<linux_hid::FdWatchThread> watch_;
};

}  // namespace

std::unique_ptr<PointerSettingsBackend> CreateX11PointerSettings(const char* displayName,
                                                                 bool watch) {
  // This connection serves the getters and setters; watching opens a second one to the same
  // display.
  auto x = X11PointerDevices::Open(displayName);
  if (!x) return nullptr;
  auto settings = std::make_unique<X11PointerSettings>(std::move(x));
  // If the second open fails, Watch receives null and returns without watching; the settings
  // object is still returned.
  if (watch) settings->Watch(X11PointerDevices::Open(displayName));
  return settings;
}

}  // namespace qv::linux_pointer
