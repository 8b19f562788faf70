#pragma once
// The system's sleep from logind: PrepareForSleep(false) of org.freedesktop.login1.Manager on
// the system bus means the machine has resumed. GDBus on a thread and a main context of its
// own, so it needs neither Qt's nor GLib's main loop on the application's thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/sleep_monitor.h"

namespace qv::linux_session {

// Where there is no system bus the monitor reports nothing ever and `diagnostic` hears one line
// saying so; a bus without logind is silent. DBUS_SYSTEM_BUS_ADDRESS names another bus.
[[nodiscard]] std::unique_ptr<SleepMonitor> CreateLogindSleepMonitor(
    EventLoop& loop, std::function<void(const std::string&)> diagnostic);

}  // namespace qv::linux_session
