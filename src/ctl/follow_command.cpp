// qv217r-ctl follow: switches following the game on or off and tells what it sees. The running
// application does the following, so it is asked first; without one the setting is kept for
// its next start.

#include <string>

#include "ctl/tool.h"
#include "shell/startup.h"

namespace qv::ctl {
namespace {

constexpr std::string_view kFollowHelp =
    "usage: qv217r-ctl follow on|off|status\n"
    "While following is on, the mouse takes the profile whose game path names the program in\n"
    "the foreground once its window keeps the focus for 300 ms, and the active profile again\n"
    "when the focus rests on another window. Neither the active profile nor the files change.\n"
    "\n"
    "  on, off   switch following (kept in config.ini as \"FollowGame\")\n"
    "  status    the setting, the focus source, the program in the foreground, the profile it\n"
    "            matches and the profile the mouse holds\n";

int Status(const Context& context) {
  const auto settings = LoadToolSettings(context);
  if (!settings) return kExitFailure;
  context.out << "following: " << (settings->followGame ? "on" : "off") << "\n"
              << "qv217r-config is not running: nothing is followed\n";
  return kExitOk;
}

int Switch(const Context& context, bool on) {
  auto settings = LoadToolSettings(context);
  if (!settings) return kExitFailure;
  if (const FileWriteResult saved = SaveFollowGame(*settings, on); !saved) {
    return Fail(context, CannotWrite(saved.Failure()));
  }
  context.out << "following: " << (on ? "on" : "off") << "\n"
              << "qv217r-config is not running: the setting counts from its next start\n";
  return kExitOk;
}

}  // namespace

int RunFollow(const Context& context, Args args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    context.out << kFollowHelp;
    return kExitOk;
  }
  const bool known =
      args.size() == 1 && (args[0] == "on" || args[0] == "off" || args[0] == "status");
  if (!known) {
    context.err << kFollowHelp;
    return kExitUsage;
  }
  const int argument = args[0] == "on"    ? kFollowRequestOn
                       : args[0] == "off" ? kFollowRequestOff
                                          : kFollowRequestStatus;
  // The running copy keeps config.ini itself, so the two never write it over each other.
  if (const auto handed = RunInRunningApp(
          context,
          {.number = kInstanceRequestFollow, .tags = kInstanceTags, .argument = argument})) {
    return *handed;
  }
  if (argument == kFollowRequestStatus) return Status(context);
  return Switch(context, argument == kFollowRequestOn);
}

}  // namespace qv::ctl
