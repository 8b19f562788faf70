// qv217r-ctl udev-rule: prints the udev rule for the receiver, for users who install it by hand.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "ctl_commands.h"
#include "platform/linux/udev_rule.h"

namespace qv::ctl {
namespace {

constexpr std::string_view kUdevRuleHelp =
    "usage: qv217r-ctl udev-rule [--vid XXXX] [--pid XXXX]\n"
    "Prints the udev rule that lets the logged-in user open the receiver, for the vendor and\n"
    "product id given in hexadecimal (else config.ini's \"VID\" and \"PID\"). To install it:\n"
    "  qv217r-ctl udev-rule | sudo tee /etc/udev/rules.d/70-qv217r.rules\n"
    "  sudo udevadm control --reload && sudo udevadm trigger\n";

// Accepts 1 to 4 hexadecimal digits and nothing else. "3a5c" gives 0x3A5C, while "0x3A5C" stops
// parsing at the x and "12345" is too long. Four digits at most keep the value within
// std::uint16_t.
std::optional<std::uint16_t> ParseId(const std::string& text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// The configured ids, read as the application reads them at start.
std::optional<std::pair<int, int>> ConfiguredIds(const Context& context) {
  // Each failure here is reported through Fail, so the caller only returns kExitFailure and adds
  // no message of its own.
  const auto folders =
      ResolveFolders(FolderInputsFromEnvironment(context.executableDir, context.configDirOption));
  if (!folders) {
    (void)Fail(context, "no settings folder: set HOME or XDG_CONFIG_HOME, or pass --config-dir");
    return std::nullopt;
  }
  Settings settings;
  settings.folders = *folders;
  if (const SettingsResult r = LoadSettings(settings); !r.Ok()) {
    (void)Fail(context, r.Error().Message());
    return std::nullopt;
  }
  return std::pair{settings.receiverVid, settings.receiverPid};
}

}  // namespace

int RunUdevRule(const Context& context, Args args) {
  std::optional<std::uint16_t> vid;
  std::optional<std::uint16_t> pid;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      context.out << kUdevRuleHelp;
      return kExitOk;
    }
    // An id option as the last argument has no value and falls to the unknown-argument error, so
    // "--vid" alone reports "unknown argument --vid". A repeated option keeps its last value.
    if ((a == "--vid" || a == "--pid") && i + 1 < args.size()) {
      const auto id = ParseId(args[++i]);
      if (!id) return Fail(context, a + " takes 1 to 4 hexadecimal digits", kExitUsage);
      (a == "--vid" ? vid : pid) = id;
    } else {
      return Fail(context, "unknown argument " + a + " (see udev-rule --help)", kExitUsage);
    }
  }
  // The settings are read only when an id is missing, so passing both --vid and --pid prints the
  // rule without any settings folder. An id given on the command line always wins over the
  // configured one.
  if (!vid || !pid) {
    const auto configured = ConfiguredIds(context);
    if (!configured) return kExitFailure;
    if (!vid) vid = static_cast<std::uint16_t>(configured->first);
    if (!pid) pid = static_cast<std::uint16_t>(configured->second);
  }
  context.out << linux_hid::UdevRuleText(*vid, *pid);
  return kExitOk;
}

}  // namespace qv::ctl
