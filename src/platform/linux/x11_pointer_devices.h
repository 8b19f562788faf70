#pragma once
// The libinput driver's pointer properties on the X server's slave pointers, through XInput 2.
// A device counts when it carries "libinput Accel Speed"; others (XTEST, evdev, touch screens
// without it) are left alone. One connection per object; not shared between threads.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::linux_pointer {

inline constexpr const char* kAccelSpeedProperty = "libinput Accel Speed";
inline constexpr const char* kAccelProfileProperty = "libinput Accel Profile Enabled";

struct X11PointerDevice {
  int id = 0;
  std::string name;
};

class X11PointerDevices {
 public:
  // nullptr when the display cannot be opened or has no XInput 2. displayName nullptr means
  // $DISPLAY.
  [[nodiscard]] static std::unique_ptr<X11PointerDevices> Open(const char* displayName = nullptr);
  virtual ~X11PointerDevices() = default;

  [[nodiscard]] virtual std::vector<X11PointerDevice> LibinputPointers() = 0;
  [[nodiscard]] virtual std::optional<double> AccelSpeed(int device) = 0;
  // Changes the property and reads it back; false when the server refused or it did not stick.
  [[nodiscard]] virtual bool SetAccelSpeed(int device, double speed) = 0;
  // The flags as the driver holds them (2 items, or 3 on drivers with a custom profile).
  [[nodiscard]] virtual std::optional<std::vector<int>> AccelProfileFlags(int device) = 0;
  [[nodiscard]] virtual bool SetAccelProfileFlags(int device, std::span<const int> flags) = 0;

  // For watching new devices: the connection's descriptor, the event selection, and draining
  // what arrived. DrainDeviceAdded is true when a slave device was added or enabled.
  [[nodiscard]] virtual int ConnectionFd() const = 0;
  [[nodiscard]] virtual bool SelectHierarchyEvents() = 0;
  [[nodiscard]] virtual bool DrainDeviceAdded() = 0;
};

}  // namespace qv::linux_pointer
