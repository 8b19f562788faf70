// qv217r-ctl list, watch and status: the receiver's interfaces, the mouse's reports as they
// come, and what is known of the receiver and its battery.

#include <cstdio>
#include <string>

#include "ctl/command_options.h"
#include "ctl/device_link_setup.h"
#include "ctl/tool.h"
#include "device/battery_level.h"
#include "device/firmware_version.h"
#include "device/receiver_status.h"
#include "device/report_monitor.h"
#include "shell/startup.h"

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
    "simulated receiver that reports once a second. A battery line also gives the level that\n"
    "reading stands for, as config.ini's battery constants place it.\n";
constexpr std::string_view kStatusHelp =
    "usage: qv217r-ctl status [--json] [--wait SECONDS] [--simulate]\n"
    "Tells whether the receiver is connected and its firmware version, the active profile, the\n"
    "profile the mouse holds and the battery level: an estimate from the mouse's reading, in\n"
    "steps of 5 %, with the voltage it stands for. While qv217r-config runs it is asked;\n"
    "otherwise the receiver is opened and its next battery report awaited for SECONDS\n"
    "(default 3). Writes nothing to the mouse.\n"
    "  --json   one JSON object: connected, firmware, activeProfile, heldProfile (1..5 or\n"
    "           null), batteryPercent and batteryVolts (null without a reading)\n";
constexpr int kDefaultStatusWaitSeconds = 3;

// The configured ids and the link for a command that only listens.
struct Listening {
  ReceiverIds ids;
  Link link;
  BatteryConstants battery;
  int activeProfile = 0;
};

// Returns nullopt when the session, the event loop or the link cannot be had; only the event-loop
// failure is reported here, and OpenSession prints its own reason.
std::optional<Listening> OpenListening(const Context& context, bool simulate) {
  // Started as every device command starts, though only the ids are needed.
  const auto session = OpenSession(context);
  if (!session) return std::nullopt;
  const ReceiverIds ids = session->Ids();
  const Settings& settings = session->settings;
  // Copied out of the settings because the session is a local that ends when this function
  // returns; the commands place battery readings with this copy.
  const BatteryConstants battery{.validMin = settings.batteryValidMin,
                                 .validMax = settings.batteryValidMax,
                                 .minVol = settings.batteryMinVol,
                                 .maxVol = settings.batteryMaxVol};
  // Zero-based, as the settings hold it; PrintStatus adds one when printing.
  const int active = settings.activeProfile;
  if (simulate) {
    // Real time, so that the simulated mouse's reports come as a real one's would.
    auto loop = context.platform.makeLoop();
    if (!loop) {
      (void)Fail(context, "cannot set up the event loop");
      return std::nullopt;
    }
    return Listening{ids, SimulatedLink(ids, std::move(loop)), battery, active};
  }
  auto link = RealLink(context, ids);
  if (!link) return std::nullopt;
  return Listening{ids, std::move(*link), battery, active};
}

// Walks every HID device, keeps those whose vendor and product id match config.ini's, and prints
// one line for each matching interface.
int List(const Context& context, Args args) {
  const ParsedOptions parsed =
      ReadCommandOptions(context, "list", args, {.simulate = true}, kListHelp);
  if (parsed.exit) return *parsed.exit;
  auto listening = OpenListening(context, parsed.options.simulate);
  if (!listening) return kExitFailure;
  const ReceiverIds ids = listening->ids;
  int found = 0;
  // The callback returns true for every device, matching or not.
  listening->link.Hid().Enumerate([&](HidDevice& device) {
    const HidAttributes a = device.Attributes();
    if (a.vendorId != ids.vendorId || a.productId != ids.productId) return true;
    context.out << device.Path() << "  " << IdsText(ids) << "  firmware "
                << FirmwareVersionText(a.versionNumber) << "  "
                << (IsCommandInterface(device) ? "command interface" : "other interface") << "\n";
    ++found;
    return true;
  });
  // Finding no matching interface is a failure even though the link opened.
  if (found == 0) return Fail(context, "no receiver found (VID:PID " + IdsText(ids) + ")");
  return kExitOk;
}

// Splits hundredths of a volt into whole volts and two digits, for example 390 gives "3.90" and
// 405 gives "4.05"; PlaceBatteryReading keeps the value at or above zero.
std::string VoltsText(int centiVolts) {
  char text[24];
  std::snprintf(text, sizeof text, "%d.%02d", centiVolts / 100, centiVolts % 100);
  return text;
}

// " (about 75 %, 3.90 V)" after a battery report; nothing after the others.
std::string BatteryLevelSuffix(const DeviceReport& report, const BatteryConstants& battery) {
  // Only battery reports get a level; DPI-level and restore reports get no suffix.
  if (report.Kind() != static_cast<std::uint8_t>(DeviceReportKind::Battery)) return "";
  // Nullopt when the raw value lies outside validMin..validMax or the constants give an empty or
  // reversed range.
  const auto placed = PlaceBatteryReading(battery, report.Value());
  if (!placed) return " (outside the valid range: no level)";
  // The percent is rounded to steps of 5: a placed 73 % gives (73 + 2) / 5 * 5 = 75.
  return " (about " + std::to_string(StepBatteryPercent(placed->percent)) + " %, " +
         VoltsText(placed->centiVolts) + " V)";
}

// Slots are zero-based, so slot 0 prints as "1"; no slot gives the JSON word null.
std::string SlotOrNull(const std::optional<int>& slot) {
  return slot ? std::to_string(*slot + 1) : "null";
}

// `running` tells whether the status came from qv217r-config, which alone knows the held profile;
// it only changes the wording when no slot is held.
void PrintStatus(const Context& context, const ReceiverStatus& status, bool json, bool running) {
  const auto& battery = status.battery;
  if (json) {
    context.out << "{\"connected\": " << (status.connected ? "true" : "false") << ", \"firmware\": "
                << (status.firmware ? "\"" + *status.firmware + "\"" : std::string("null"))
                << ", \"activeProfile\": " << status.activeProfile + 1
                << ", \"heldProfile\": " << SlotOrNull(status.heldSlot) << ", \"batteryPercent\": "
                << (battery ? std::to_string(battery->percent) : std::string("null"))
                << ", \"batteryVolts\": "
                << (battery ? VoltsText(battery->centiVolts) : std::string("null")) << "}\n";
    return;
  }
  context.out << "receiver: "
              << (status.connected ? "connected, firmware " + status.firmware.value_or("---")
                                   : std::string("not connected"))
              << "\nactive profile: " << status.activeProfile + 1 << "\nmouse holds: "
              << (status.heldSlot ? "profile " + std::to_string(*status.heldSlot + 1)
                  : running       ? std::string("no profile written yet")
                                  : std::string("not known while qv217r-config is not running"))
              << "\nbattery: "
              << (battery ? std::to_string(battery->percent) + " % (about " +
                                VoltsText(battery->centiVolts) + " V)"
                          : std::string("no reading yet"))
              << "\n";
}

// Without the application: the receiver is opened and its next battery report awaited.
int ListenForStatus(const Context& context, const CommandOptions& options) {
  // Builds the status from the configured active profile, the connected and unplugged events, and
  // at most one wait for a battery report.
  auto listening = OpenListening(context, options.simulate);
  if (!listening) return kExitFailure;
  Link& link = listening->link;
  ReceiverStatus status;
  status.activeProfile = listening->activeProfile;
  // Reading shows the first valid reading at once, so the wait ends at the first battery report
  // inside the valid range.
  BatteryLevel level(listening->battery);
  ReportMonitor monitor(
      link.Hid(), listening->ids,
      {.report =
           [&level](const DeviceReport& report) {
             // Only battery reports feed the level; the other kinds are ignored here.
             if (report.Kind() == static_cast<std::uint8_t>(DeviceReportKind::Battery)) {
               (void)level.Reading(report.Value());
             }
           },
       .connected =
           [&status](const HidDevice& device) {
             status.connected = true;
             status.firmware = FirmwareVersionText(device.Attributes().versionNumber);
           },
       .unplugged =
           [&status, &level] {
             status.connected = false;
             status.firmware.reset();
             level.Forget();
           }});
  monitor.Start();
  // With no receiver found at start there is nothing to wait for, and "not connected" is printed
  // at once.
  if (monitor.Connected()) {
    if (link.simulated) link.simulated->StartDemoReports();
    EventLoop& loop = *link.loop;
    bool late = false;
    auto deadline = loop.CreateTimer();
    // Seconds to milliseconds: the default 3 gives a 3000 ms timer.
    deadline->SetInterval(options.waitSeconds.value_or(kDefaultStatusWaitSeconds) * 1000);
    deadline->SetHandler([&late] { late = true; });
    deadline->Start();
    // Ctrl+C ends the wait as the deadline does, and what has been gathered so far is still
    // printed.
    const auto interrupt =
        context.platform.signals.Watch(ProcessSignal::Interrupt, loop, [&late] { late = true; });
    (void)loop.WaitUntil([&] { return late || level.Shown().has_value() || !monitor.Connected(); });
    deadline->Stop();
  }
  // Without a reading this stays empty and prints as "no reading yet" or null.
  status.battery = level.Shown();
  PrintStatus(context, status, options.json, false);
  return kExitOk;
}

int Status(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(
      context, "status", args, {.json = true, .simulate = true, .wait = true}, kStatusHelp);
  if (parsed.exit) return *parsed.exit;
  // The running copy holds the receiver and knows what the mouse holds: it is asked first.
  if (!parsed.options.simulate && context.platform.handToRunningApp) {
    const InstanceMessage request{.number = kInstanceRequestStatus, .tags = kInstanceTags};
    // No reply means no copy runs for this user and display, and the status is gathered by
    // listening instead.
    if (const auto reply = context.platform.handToRunningApp(request)) {
      // Any answer other than success, a busy one included, ends the command with the answer's
      // text and status, without asking again.
      if (reply->status != kExitOk) return Fail(context, reply->text, reply->status);
      const auto status = DecodeReceiverStatus(reply->text);
      if (!status) return Fail(context, "qv217r-config answered a status this tool cannot read");
      PrintStatus(context, *status, parsed.options.json, true);
      return kExitOk;
    }
  }
  return ListenForStatus(context, parsed.options);
}

// Runs until Ctrl+C terminates the loop and then returns success.
int Watch(const Context& context, Args args) {
  const ParsedOptions parsed =
      ReadCommandOptions(context, "watch", args, {.simulate = true}, kWatchHelp);
  if (parsed.exit) return *parsed.exit;
  auto listening = OpenListening(context, parsed.options.simulate);
  if (!listening) return kExitFailure;
  const ReceiverIds ids = listening->ids;
  Link& link = listening->link;

  // Captured by value in the report handler.
  const BatteryConstants battery = listening->battery;
  ReportMonitor monitor(link.Hid(), ids,
                        {.report =
                             [&context, battery](const DeviceReport& report) {
                               // std::endl flushes each line, so a reader on a pipe sees every
                               // report as it comes.
                               context.out << DescribeDeviceReport(report)
                                           << BatteryLevelSuffix(report, battery) << std::endl;
                             },
                         .connected =
                             [&context](const HidDevice& device) {
                               // Connection messages go to the error stream, so the output stream
                               // holds only report lines.
                               context.err << "listening to " << device.Path() << std::endl;
                             },
                         .unplugged =
                             [&context, ids] {
                               context.err << "receiver unplugged; waiting for " << IdsText(ids)
                                           << std::endl;
                             }});
  monitor.Start();
  // The loop runs even with no receiver yet; this line only tells the user what is awaited.
  if (!monitor.Connected()) context.err << "waiting for the receiver " << IdsText(ids) << std::endl;
  // Demo reports start after the monitor is in place, so the first ones are not missed.
  if (link.simulated) link.simulated->StartDemoReports();

  EventLoop& loop = *link.loop;
  const auto interrupt =
      context.platform.signals.Watch(ProcessSignal::Interrupt, loop, [&loop] { loop.Terminate(); });
  loop.Run();
  return kExitOk;
}

}  // namespace

// The entries named in the command table in tool.h; they forward to the functions in the anonymous
// namespace.
int RunList(const Context& context, Args args) {
  return List(context, args);
}
int RunWatch(const Context& context, Args args) {
  return Watch(context, args);
}
int RunStatus(const Context& context, Args args) {
  return Status(context, args);
}

}  // namespace qv::ctl
