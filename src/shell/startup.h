#pragma once
// Start-up: the command line, the single running copy and what a second start asks of it.

#include <functional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/instance_channel.h"
#include "platform/message_box.h"

namespace qv {

// Shared by every copy: a message counts only when both tags match.
inline constexpr InstanceTags kInstanceTags{.tag16 = 0x217B, .tag32 = 0x51563231};

// Names the running copy's lock and socket; qv217r-ctl finds the application by it.
inline constexpr const char* kInstanceName = "qv217r-config";

inline constexpr int kCloseWaitMs = 2000;
inline constexpr int kShowWaitMs = 200;
inline constexpr const char* kNoSkinMessage = "No Skin Files!!";

struct StartupOptions {
  bool closeMode = false;          // "Destroy"
  bool showOnFirstArrival = true;  // cleared by "Hide"
};

// Exactly one argument is looked at, and only when it is the only one; the comparison is exact.
[[nodiscard]] StartupOptions ReadCommandLine(const std::vector<std::string>& arguments);

struct StartupPorts {
  EventLoop& loop;
  InstanceChannel& instance;
  PlainMessageBox& messageBox;
  // The line a second start writes about its wait for the running copy.
  std::function<void(const std::string&)> diagnostic;
};

// What a copy that runs on does before it says so. The window itself is built only when it is
// first needed, so start-up merely checks that its skin is there: `skinPresent` false means no
// usable skin. `ready` runs once the tray can be set up.
struct StartupSteps {
  std::function<void()> loadProfiles;
  std::function<bool()> skinPresent;
  std::function<void()> ready;
};

// The first thing every start does, before anything that may wait on the user (a message
// about the settings folder or a broken settings file, which `prepare` may show): a second
// start hands its request to the running copy and ends, and close mode always ends here, so
// neither ever waits on a dialog. Then `prepare` runs. True when this copy runs on; false
// after it asked the loop to terminate or `prepare` said no.
[[nodiscard]] bool StartProcess(const StartupOptions& options, const StartupPorts& ports,
                                const std::function<bool()>& prepare);

// True when this copy runs on; false after it asked the loop to terminate (another copy runs,
// close mode, or no skin). A claim that StartProcess made is kept.
[[nodiscard]] bool StartupCheck(const StartupOptions& options, const StartupPorts& ports,
                                const StartupSteps& steps);

}  // namespace qv
