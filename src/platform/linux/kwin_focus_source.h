#pragma once
// The focus on KDE Plasma's Wayland session: a small KWin script, loaded through KWin's
// scripting interface on the session bus, calls this program back with the activated window's
// process and class; it is unloaded when the source goes. KWin reports its X11 windows the
// same way, so XWayland's windows are seen too.

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/focus_source.h"

namespace qv::linux_focus {

inline constexpr const char* kKwinScriptName = "qv217r-config-focus";
inline constexpr const char* kFocusObjectPath = "/com/example/qv217r/Focus";
inline constexpr const char* kFocusInterface = "com.example.qv217r.Focus";

// The script's text, calling `busName` back.
[[nodiscard]] std::string KwinFocusScript(const std::string& busName);

// nullptr when there is no session bus or KWin does not take the script. The script file is
// written into `scriptFolder` (the private runtime folder).
[[nodiscard]] std::unique_ptr<FocusSource> CreateKwinFocusSource(EventLoop& loop,
                                                                 const std::string& scriptFolder);

}  // namespace qv::linux_focus
