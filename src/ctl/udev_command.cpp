// qv217r-ctl udev-rule: prints the rule that gives the user the receiver, for users who install
// it by hand.

#include <string>

#include "ctl/command_options.h"
#include "ctl/tool.h"

namespace qv::ctl {
namespace {

constexpr std::string_view kUdevRuleHelp =
    "usage: qv217r-ctl udev-rule [--vid XXXX] [--pid XXXX]\n"
    "Prints the udev rule that lets the logged-in user open the receiver, for the vendor and\n"
    "product id given in hexadecimal (else config.ini's \"VID\" and \"PID\"). To install it:\n"
    "  qv217r-ctl udev-rule | sudo tee /etc/udev/rules.d/70-qv217r.rules\n"
    "  sudo udevadm control --reload && sudo udevadm trigger\n";

}  // namespace

int RunUdevRule(const Context& context, Args args) {
  const ParsedOptions parsed =
      ReadCommandOptions(context, "udev-rule", args, {.ids = true}, kUdevRuleHelp);
  if (parsed.exit) return *parsed.exit;
  // Windows gives every user its HID devices: there is no rule to print.
  if (!context.platform.accessRule) return Fail(context, "udev rules exist on Linux only");
  std::optional<std::uint16_t> vid = parsed.options.vid;
  std::optional<std::uint16_t> pid = parsed.options.pid;
  if (!vid || !pid) {
    const auto settings = LoadToolSettings(context);
    if (!settings) return kExitFailure;
    if (!vid) vid = settings->receiverVid;
    if (!pid) pid = settings->receiverPid;
  }
  context.out << context.platform.accessRule({*vid, *pid});
  return kExitOk;
}

}  // namespace qv::ctl
