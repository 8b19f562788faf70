#pragma once
// The system's sleep: the application hears when the machine has woken again, because the
// mouse may have lost what was written to it while it slept.

#include <functional>

namespace qv {

class SleepMonitor {
 public:
  virtual ~SleepMonitor() = default;

  // Called on the event loop's thread each time the system has resumed from sleep.
  virtual void SetResumeHandler(std::function<void()> handler) = 0;
};

}  // namespace qv
