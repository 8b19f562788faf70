#pragma once
// The focus on sway and i3: window focus events of the IPC socket, the container's process.

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/focus_source.h"

namespace qv::linux_focus {

// nullptr when nobody answers on `socketPath` (SWAYSOCK or I3SOCK).
[[nodiscard]] std::unique_ptr<FocusSource> CreateSwayFocusSource(EventLoop& loop,
                                                                 const std::string& socketPath);

}  // namespace qv::linux_focus
