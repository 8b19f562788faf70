#pragma once
// The desktop's pointer settings, in the profile's own units: speed 1..20 (10 is the desktop's
// neutral value), acceleration as two thresholds and an on/off value, double-click time in ms,
// and wheel lines per notch with -1 for one screen per notch. Each desktop has an adapter; a
// setting the desktop does not have reads as NotAvailable.

#include <string_view>

namespace qv {

enum class PointerReadStatus { Ok, NotAvailable, Failed };

template <class T>
struct PointerReading {
  PointerReadStatus status = PointerReadStatus::Failed;
  T value{};
  // Several devices that disagree: value is the first one's, and any wanted value is a change.
  bool mixed = false;

  [[nodiscard]] bool Ok() const { return status == PointerReadStatus::Ok; }
  [[nodiscard]] static PointerReading Of(T v, bool mixed = false) {
    return {PointerReadStatus::Ok, v, mixed};
  }
  [[nodiscard]] static PointerReading NotAvailable() {
    return {PointerReadStatus::NotAvailable, {}, false};
  }
  [[nodiscard]] static PointerReading Failed() { return {PointerReadStatus::Failed, {}, false}; }
};

// Desktops have no thresholds; adapters report zeros and ignore them on set.
struct MouseAcceleration {
  int threshold1 = 0;
  int threshold2 = 0;
  int acceleration = 0;  // 0 off, anything else on
  bool operator==(const MouseAcceleration&) const = default;
};

inline constexpr int kWheelPageScroll = -1;

class PointerSettingsBackend {
 public:
  virtual ~PointerSettingsBackend() = default;

  // A short name for the log and `pointer show` ("gsettings", "xfconf", ...).
  [[nodiscard]] virtual std::string_view Name() const = 0;

  [[nodiscard]] virtual PointerReading<MouseAcceleration> GetAcceleration() = 0;
  [[nodiscard]] virtual bool SetAcceleration(const MouseAcceleration& value) = 0;
  [[nodiscard]] virtual PointerReading<int> GetSpeed() = 0;
  [[nodiscard]] virtual bool SetSpeed(int speed) = 0;
  [[nodiscard]] virtual PointerReading<int> GetDoubleClickTime() = 0;
  [[nodiscard]] virtual bool SetDoubleClickTime(int ms) = 0;
  [[nodiscard]] virtual PointerReading<int> GetWheelLines() = 0;
  [[nodiscard]] virtual bool SetWheelLines(int lines) = 0;

  // Writes what is still pending to the desktop's store; called before the program ends.
  virtual void Flush() {}
};

}  // namespace qv
