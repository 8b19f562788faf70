// qv217r-ctl list and watch: the receiver's interfaces, and the mouse's reports as they come.

#include <string>

#include "ctl/command_options.h"
#include "ctl/device_link_setup.h"
#include "ctl/tool.h"
#include "device/firmware_version.h"
#include "device/report_monitor.h"

namespace qv::ctl {
namespace {

constexpr std::string_view kListHelp =
    "usage: qv217r-ctl list [--simulate]\n"
    "Lists the HID interfaces with the receiver's vendor and product id (config.ini \"VID\" and\n"
    "\"PID\"): path, VID:PID, firmware version, and whether it is the command interface.\n";
constexpr std::string_view kWatchHelp =
    "usage: qv217r-ctl watch [--simulate]\n"
    "Prints the mouse's DPI-level, battery and restore reports as they arrive, one per line,\n"
    "until interrupted (Ctrl+C). Writes nothing to the mouse. --simulate listens to a\n"
    "simulated receiver that reports once a second.\n";

// The configured ids and the link for a command that only listens.
struct Listening {
  ReceiverIds ids;
  Link link;
};

std::optional<Listening> OpenListening(const Context& context, bool simulate) {
  // Started as every device command starts, though only the ids are needed.
  const auto session = OpenSession(context);
  if (!session) return std::nullopt;
  const ReceiverIds ids = session->Ids();
  if (simulate) {
    // Real time, so that the simulated mouse's reports come as a real one's would.
    auto loop = context.platform.makeLoop();
    if (!loop) {
      (void)Fail(context, "cannot set up the event loop");
      return std::nullopt;
    }
    return Listening{ids, SimulatedLink(ids, std::move(loop))};
  }
  auto link = RealLink(context, ids);
  if (!link) return std::nullopt;
  return Listening{ids, std::move(*link)};
}

int List(const Context& context, Args args) {
  const ParsedOptions parsed =
      ReadCommandOptions(context, "list", args, {.simulate = true}, kListHelp);
  if (parsed.exit) return *parsed.exit;
  auto listening = OpenListening(context, parsed.options.simulate);
  if (!listening) return kExitFailure;
  const ReceiverIds ids = listening->ids;
  int found = 0;
  listening->link.Hid().Enumerate([&](HidDevice& device) {
    const HidAttributes a = device.Attributes();
    if (a.vendorId != ids.vendorId || a.productId != ids.productId) return true;
    context.out << device.Path() << "  " << IdsText(ids) << "  firmware "
                << FirmwareVersionText(a.versionNumber) << "  "
                << (IsCommandInterface(device) ? "command interface" : "other interface") << "\n";
    ++found;
    return true;
  });
  if (found == 0) return Fail(context, "no receiver found (VID:PID " + IdsText(ids) + ")");
  return kExitOk;
}

int Watch(const Context& context, Args args) {
  const ParsedOptions parsed =
      ReadCommandOptions(context, "watch", args, {.simulate = true}, kWatchHelp);
  if (parsed.exit) return *parsed.exit;
  auto listening = OpenListening(context, parsed.options.simulate);
  if (!listening) return kExitFailure;
  const ReceiverIds ids = listening->ids;
  Link& link = listening->link;

  ReportMonitor monitor(link.Hid(), ids,
                        {.report =
                             [&context](const DeviceReport& report) {
                               context.out << DescribeDeviceReport(report) << std::endl;
                             },
                         .connected =
                             [&context](const HidDevice& device) {
                               context.err << "listening to " << device.Path() << std::endl;
                             },
                         .unplugged =
                             [&context, ids] {
                               context.err << "receiver unplugged; waiting for " << IdsText(ids)
                                           << std::endl;
                             }});
  monitor.Start();
  if (!monitor.Connected()) context.err << "waiting for the receiver " << IdsText(ids) << std::endl;
  if (link.simulated) link.simulated->StartDemoReports();

  EventLoop& loop = *link.loop;
  const auto interrupt =
      context.platform.signals.Watch(ProcessSignal::Interrupt, loop, [&loop] { loop.Terminate(); });
  loop.Run();
  return kExitOk;
}

}  // namespace

int RunList(const Context& context, Args args) {
  return List(context, args);
}
int RunWatch(const Context& context, Args args) {
  return Watch(context, args);
}

}  // namespace qv::ctl
