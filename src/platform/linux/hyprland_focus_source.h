#pragma once
// The focus on Hyprland: the event socket's active-window events, and the command socket's
// client list for the window's process and class.

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/focus_source.h"

namespace qv::linux_focus {

// The folder of Hyprland's sockets for an instance: $XDG_RUNTIME_DIR/hypr/<instance>, where
// older versions used /tmp/hypr/<instance>.
[[nodiscard]] std::string HyprlandSocketFolder(const std::string& runtimeFolder,
                                               const std::string& instance);

// nullptr when nobody answers on the event socket of `socketFolder`.
[[nodiscard]] std::unique_ptr<FocusSource> CreateHyprlandFocusSource(
    EventLoop& loop, const std::string& socketFolder);

}  // namespace qv::linux_focus
