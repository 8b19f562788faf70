// qv217r-ctl plan, apply, list and watch: the device commands.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ctl_commands.h"
#include "device/device_link.h"
#include "device/firmware_version.h"
#include "device/report_monitor.h"
#include "hid/receiver_match.h"
#include "platform/linux/linux_hid_controller.h"
#include "platform/linux/poll_event_loop.h"
#include "platform/sim/manual_clock.h"
#include "platform/sim/sim_hid_controller.h"

namespace qv::ctl {
namespace {

// Each help text is printed on standard output, with exit status 0, by ReadCommandLine when --help
// or -h appears anywhere among the command's arguments.
constexpr std::string_view kPlanHelp =
    "usage: qv217r-ctl plan [--again] (--slot N | FILE)\n"
    "Prints the output reports that writing the profile of slot N (1..5) or of a profile file\n"
    "sends to the receiver right after it was plugged in, one per line: report id first, seven\n"
    "bytes in hexadecimal. With --again: those of a second write of the same profile straight\n"
    "after the first. Needs no receiver.\n";
constexpr std::string_view kApplyHelp =
    "usage: qv217r-ctl apply (--slot N | FILE) [--simulate] [--no-pointer]\n"
    "Applies a profile as the APPLY button does: slot N (1..5), or FILE imported into the\n"
    "active slot, becomes the active profile, the five profile files are saved, the desktop's\n"
    "pointer settings are set from it, and the profile is written to the mouse. Says what\n"
    "happened to each pointer setting, and whether the mouse took the profile, or which\n"
    "command failed and why.\n"
    "--simulate writes to a simulated receiver instead of the real one.\n"
    "--no-pointer leaves the desktop's pointer settings alone.\n";
constexpr std::string_view kListHelp =
    "usage: qv217r-ctl list [--simulate]\n"
    "Lists the HID interfaces with the receiver's vendor and product id (config.ini \"VID\" and\n"
    "\"PID\"): path, VID:PID, firmware version, and whether it is the command interface.\n";
constexpr std::string_view kWatchHelp =
    "usage: qv217r-ctl watch [--simulate]\n"
    "Prints the mouse's DPI-level, battery and restore reports as they arrive, one per line,\n"
    "until interrupted (Ctrl+C). Writes nothing to the mouse. --simulate listens to a\n"
    "simulated receiver that reports once a second.\n";

// The options of all four device commands in one shape; ParseDeviceOptions sets only those the
// command's Allowed permits, so the rest keep these defaults.
struct DeviceOptions {
  std::optional<int> slot;  // 0..4
  bool again = false;
  bool simulate = false;
  bool noPointer = false;
  bool help = false;
  std::vector<std::string> positional;
};

// An option whose flag is false here is not matched by its own branch and falls through to the
// "unknown option" error, because it starts with '-'.
struct Allowed {
  bool profile = false;  // --slot N or FILE
  bool again = false;
  bool simulate = false;
  bool noPointer = false;
};

// Accepts exactly one character from '1' to the digit of kProfileCount and returns it zero-based:
// "3" gives 2, while "03", "10", "0" and "" are refused because of the length or the range check.
std::optional<int> ParseSlotNumber(const std::string& text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kProfileCount) return std::nullopt;
  return text[0] - '1';
}

// Nullopt after printing the usage error.
std::optional<DeviceOptions> ParseDeviceOptions(const Context& context, std::string_view command,
                                                Args args, Allowed allowed) {
  DeviceOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help does not end the scan, so an unknown option or a bad --slot after --help still ends
    // with a usage error.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--again" && allowed.again) {
      o.again = true;
    } else if (a == "--simulate" && allowed.simulate) {
      o.simulate = true;
    } else if (a == "--no-pointer" && allowed.noPointer) {
      o.noPointer = true;
    } else if (a == "--slot" && allowed.profile) {
      // The ++i consumes the value so it is not read again as a file; a --slot with nothing after
      // it gets the same error as a bad number.
      o.slot = i + 1 < args.size() ? ParseSlotNumber(args[++i]) : std::nullopt;
      if (!o.slot) {
        (void)Fail(context, "--slot takes a number 1..5", kExitUsage);
        return std::nullopt;
      }
    } else if (a.size() > 1 && a.front() == '-') {
      (void)Fail(context, "unknown option " + a + " (see " + std::string(command) + " --help)",
                 kExitUsage);
      return std::nullopt;
    } else {
      o.positional.push_back(a);
    }
  }
  // With help asked for, the argument-count checks below are skipped so that "apply --help" works
  // without a slot or file.
  if (o.help) return o;
  const bool profileGiven = o.slot.has_value() || !o.positional.empty();
  // Exactly one of --slot and a single FILE must be present: "--slot 2" (true vs false) and "FILE"
  // (false vs true) pass; neither (false == false), both (true == true) or two files are refused.
  if (allowed.profile &&
      (o.slot.has_value() == (o.positional.size() == 1) || o.positional.size() > 1)) {
    (void)Fail(context, std::string(command) + " takes either --slot N or one FILE", kExitUsage);
    return std::nullopt;
  }
  // Commands that take no profile accept no positional word; --slot cannot be set for them, since
  // it falls to the unknown-option branch.
  if (!allowed.profile && profileGiven) {
    (void)Fail(context, std::string(command) + " takes no arguments", kExitUsage);
    return std::nullopt;
  }
  return o;
}

// Lowercase, space separated, no prefix: bytes {0x05, 0xA0, 0x00} give "05 a0 00". The buffer of
// four holds a space, two digits and the terminator.
std::string HexLine(std::span<const std::uint8_t> bytes) {
  std::string line;
  char byte[4];
  for (const std::uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, line.empty() ? "%02x" : " %02x", b);
    line += byte;
  }
  return line;
}

// Four uppercase hex digits each, zero-padded: vendor 0x1A2B with product 0x3C gives "1A2B:003C".
std::string IdsText(ReceiverIds ids) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", ids.vendorId, ids.productId);
  return text;
}

// Narrows the ints with a plain cast and no check; ConfiguredIds performs the range check before
// it calls this.
ReceiverIds IdsOf(const Settings& settings) {
  return {static_cast<std::uint16_t>(settings.receiverVid),
          static_cast<std::uint16_t>(settings.receiverPid)};
}

// The configured ids; an id beyond 16 bits names no USB device, so it is refused rather than
// cut down to one that might.
std::optional<ReceiverIds> ConfiguredIds(const Context& context, const Settings& settings) {
  const auto valid = [](int id) { return id >= 0 && id <= 0xFFFF; };
  if (!valid(settings.receiverVid) || !valid(settings.receiverPid)) {
    (void)Fail(context, "config.ini: VID and PID must be 16-bit hexadecimal ids");
    return std::nullopt;
  }
  return IdsOf(settings);
}

// Nullopt when the command ends here, with `exit` set: after a usage error, or after the help.
std::optional<DeviceOptions> ReadCommandLine(const Context& context, std::string_view command,
                                             Args args, Allowed allowed, std::string_view help,
                                             int& exit) {
  // Combines parsing and help so that each command needs one test: on nullopt the command returns
  // `exit` as set here (2 for a usage error, 0 after help).
  auto o = ParseDeviceOptions(context, command, args, allowed);
  if (!o) {
    exit = kExitUsage;
    return std::nullopt;
  }
  if (o->help) {
    context.out << help;
    exit = kExitOk;
    return std::nullopt;
  }
  return o;
}

// The settings and profiles as the application loads them, with the receiver ids they name.
struct Configured {
  std::unique_ptr<Session> session;
  ReceiverIds ids;
};

// Each failure has already printed its reason through OpenSession or ConfiguredIds, so callers
// only return kExitFailure.
std::optional<Configured> OpenConfigured(const Context& context) {
  auto session = OpenSession(context);
  if (!session) return std::nullopt;
  const auto ids = ConfiguredIds(context, session->settings);
  if (!ids) return std::nullopt;
  return Configured{std::move(session), *ids};
}

// The tool has no window or tray; with a session it writes the settings and profile files as
// the application does, and with a pointer backend it sets the desktop's pointer settings.
class ToolHost final : public HeadlessHost {
 public:
  // A null session means nothing is written to disk (as in plan); a null backend means the
  // desktop's pointer settings are left alone (as with --no-pointer).
  explicit ToolHost(Session* session, PointerSettingsBackend* pointer = nullptr)
      : session_(session), pointer_(pointer) {}

  void ApplyPointerSettings(const ProfileRecord& profile) override {
    if (pointer_ == nullptr) return;
    // The outcome is kept so that Apply can report it after the download; Flush follows each
    // apply.
    pointerOutcome = qv::ApplyPointerSettings(profile, *pointer_);
    pointer_->Flush();
  }

  // Save(-1) is what this host uses for all the profiles; any failure marks filesFailed, which
  // Apply turns into an error exit.
  void SaveAllProfiles() override {
    if (session_ != nullptr && !session_->profiles.Save(-1)) filesFailed = true;
  }
  void SetActiveProfile(int slot) override {
    if (session_ == nullptr) return;
    if (!qv::SetActiveProfile(session_->settings, slot, session_->profiles.CurrentProfile())) {
      filesFailed = true;
    }
  }
  void SaveCurrentDpi(int level) override {
    // The result is discarded, so a failed DPI save never sets filesFailed.
    if (session_ != nullptr) (void)qv::SaveCurrentDpi(session_->settings, level);
  }

  // Once set it stays set for the rest of the command; Apply checks it only after the download has
  // run.
  bool filesFailed = false;
  std::optional<PointerApplyOutcome> pointerOutcome;  // of the last download

 private:
  Session* session_;
  PointerSettingsBackend* pointer_;
};

// The simulated receiver answers to the configured ids, so the code that matches by VID and PID
// finds it just as it would find the real one.
SimReceiverOptions SimulatedReceiver(ReceiverIds ids) {
  SimReceiverOptions options;
  options.vendorId = ids.vendorId;
  options.productId = ids.productId;
  options.guard = kCheckByteGuard;
  options.latencyMs = 1;
  return options;
}

// The loop and the HID controller a command talks through.
struct Link {
  // Declared before hid, so the controller is destroyed first, since members are destroyed in
  // reverse order of declaration, while the loop it was built on still exists.
  std::unique_ptr<EventLoop> loop;
  std::unique_ptr<HidController> hid;
  // Null for a real receiver; Plan and Watch test it to drive or inspect the simulated one.
  SimReceiver* simulated = nullptr;
};

// The simulated receiver on a clock of its own, so that its pauses cost no time.
Link SimulatedLink(ReceiverIds ids, std::unique_ptr<EventLoop> loop) {
  Link link;
  link.loop = std::move(loop);
  auto hid = std::make_unique<SimHidController>(*link.loop);
  // The address is taken before the unique_ptr is moved into the link; moving the unique_ptr
  // leaves the controller object in place, so the pointer stays valid.
  link.simulated = &hid->AddReceiver(SimulatedReceiver(ids));
  link.hid = std::move(hid);
  return link;
}

std::optional<Link> RealLink(const Context& context, ReceiverIds ids) {
  auto loop = std::make_unique<PollEventLoop>();
  if (!loop->Valid()) {
    (void)Fail(context, "cannot set up the event loop");
    return std::nullopt;
  }
  linux_hid::LinuxHidOptions options;
  options.receiverVendorId = ids.vendorId;
  options.receiverProductId = ids.productId;
  // Each notice line from the controller goes to standard error; the lambda holds a reference to
  // context, which outlives the link inside each handler.
  options.notice = [&context](const std::string& line) { context.err << line << "\n"; };
  auto hid = linux_hid::CreateLinuxHidController(*loop, std::move(options));
  if (!hid) {
    (void)Fail(context, "cannot watch the HID devices");
    return std::nullopt;
  }
  return Link{std::move(loop), std::move(hid), nullptr};
}

std::optional<Link> OpenLink(const Context& context, ReceiverIds ids, bool simulate) {
  // Apply and list use a ManualClock here, while Watch builds its own simulated link on a
  // PollEventLoop.
  if (simulate) return SimulatedLink(ids, std::make_unique<ManualClock>());
  return RealLink(context, ids);
}

// Hands the DeviceLink the session's profile table, current slot, active profile, busy flag and
// last reported DPI, so the download works on the session's data.
DeviceLinkShared SharedOf(Session& session) {
  return {session.profiles.Table(), session.profiles.CurrentProfileSlot(),
          session.settings.activeProfile, session.profiles.BusyFlag(),
          session.settings.lastReportedDpi};
}

// --- plan

struct PlanInput {
  // Without a session (a FILE plan) config.ini is not read, so the default receiver ids are used.
  ProfileTable table{};
  int current = 0;
  ReceiverIds ids{kDefaultReceiverVid, kDefaultReceiverPid};
};

// With --slot the table comes from the opened session and the chosen slot is current; with FILE
// the file becomes slot 0 of an otherwise default table and current stays 0.
std::optional<PlanInput> PlanProfile(const Context& context, const DeviceOptions& o) {
  PlanInput input;
  if (o.slot) {
    auto session = OpenSession(context);
    if (!session) return std::nullopt;
    input.table = session->profiles.Table();
    input.current = *o.slot;
    input.ids = IdsOf(session->settings);
    return input;
  }
  const std::filesystem::path file = o.positional.front();
  const ProfileFileRead read = ReadProfileFile(file);
  if (!read.record) {
    (void)Fail(context, file.string() + ": " + ProfileFileStatusText(read.status));
    return std::nullopt;
  }
  // Every slot gets its default first, so the other four entries are defined before slot 0 is
  // replaced by the file's record.
  ResetProfiles(input.table, -1);
  input.table[0] = *read.record;
  return input;
}

// Always runs on a simulated receiver on a ManualClock, so no hardware is touched and simulated
// pauses take no real time.
int Plan(const Context& context, Args args) {
  int exit = kExitOk;
  const auto o =
      ReadCommandLine(context, "plan", args, {.profile = true, .again = true}, kPlanHelp, exit);
  if (!o) return exit;
  auto input = PlanProfile(context, *o);
  if (!input) return kExitFailure;

  Link link = SimulatedLink(input->ids, std::make_unique<ManualClock>());
  ToolHost host(nullptr);  // a plan writes no files
  int active = input->current;
  bool busy = false;
  int lastDpi = -1;
  DeviceLink device(*link.loop, *link.hid, host,
                    DeviceLinkShared{input->table, input->current, active, busy, lastDpi},
                    input->ids);
  // The link is made ready before Enumerate, so the receiver found there is written on arrival and
  // its reports are already recorded.
  device.SetAppReady(true);
  device.Enumerate();  // the arrival writes the profile
  if (o->again) {
    // Forgets the reports of the arrival write, so only those of the second download are printed.
    link.simulated->ClearWritten();
    device.DownloadProfile(false);
  }
  // A refused profile prints no reports at all, only the error, with exit status 1.
  if (!device.LastDownload().complete)
    return Fail(context, "the simulated mouse refused the profile");
  for (const auto& report : link.simulated->Written()) context.out << HexLine(report) << "\n";
  return kExitOk;
}

// --- apply

std::string FailureText(const DownloadOutcome& outcome, ReceiverIds ids) {
  // Three cases in order: no receiver at all; a failure with no command, reported as an empty
  // profile; otherwise the bytes of the command that failed and its result text.
  if (outcome.failure == CommandResult::NoReceiver) {
    return "no receiver is connected (VID:PID " + IdsText(ids) + ")";
  }
  if (!outcome.failedCommand) return "it holds no profile to write";
  return "the mouse did not take it: command " + HexLine(outcome.failedCommand->Bytes()) +
         " failed: " + CommandResultText(outcome.failure);
}

// Puts the profile to apply into the current slot; false after printing why not.
bool ChooseProfile(const Context& context, const DeviceOptions& o, ProfileStore& profiles) {
  // A slot only becomes current; a FILE is imported into whatever slot is current after the
  // session opened, and a bad file leaves the profiles untouched.
  if (o.slot) {
    profiles.SetCurrentProfile(*o.slot);
    return true;
  }
  const std::filesystem::path file = o.positional.front();
  const ProfileFileStatus status = profiles.Import(file);
  if (status == ProfileFileStatus::Valid) return true;
  (void)Fail(context, file.string() + ": " + ProfileFileStatusText(status) + "; nothing applied");
  return false;
}

// The order matters: options, then configuration, then the profile choice, so a bad file or id is
// reported before any receiver or desktop backend is opened.
int Apply(const Context& context, Args args) {
  int exit = kExitOk;
  const auto o =
      ReadCommandLine(context, "apply", args,
                      {.profile = true, .simulate = true, .noPointer = true}, kApplyHelp, exit);
  if (!o) return exit;
  auto configured = OpenConfigured(context);
  if (!configured) return kExitFailure;
  const auto& session = configured->session;
  const ReceiverIds ids = configured->ids;
  if (!ChooseProfile(context, *o, session->profiles)) return kExitFailure;
  auto link = OpenLink(context, ids, o->simulate);
  if (!link) return kExitFailure;

  // A script that switches profiles expects the whole profile, desktop settings included.
  const auto pointer = o->noPointer ? nullptr : OpenPointerSettings();
  ToolHost host(session.get(), pointer.get());
  DeviceLink device(*link->loop, *link->hid, host, SharedOf(*session), ids);
  device.SetAppReady(true);
  device.SetShowOnFirstArrival(false);
  device.Enumerate();  // a receiver found here gets the profile on arrival already
  device.DownloadProfile(true);
  // At exit as at shut-down: a raised polling rate goes back without waiting for the timer.
  device.SendPendingRestore();

  // Read after the download, as a one-based number: current slot 0 prints "slot 1".
  const std::string slot = "slot " + std::to_string(session->profiles.CurrentProfile() + 1);
  // Without a desktop backend there is nothing to report.
  if (host.pointerOutcome && pointer->Name() != "none") {
    context.out << PointerOutcomeText(pointer->Name(), *host.pointerOutcome) << "\n";
  }
  // A failed file write is reported ahead of the mouse result and overrides it, even when the
  // mouse took the profile.
  if (host.filesFailed) return Fail(context, "cannot write the settings or profile files");
  const DownloadOutcome& outcome = device.LastDownload();
  if (!outcome.complete) {
    return Fail(context, slot + " is the active profile, but " + FailureText(outcome, ids));
  }
  context.out << slot << " is the active profile; the mouse took it\n";
  return kExitOk;
}

// --- list

int List(const Context& context, Args args) {
  int exit = kExitOk;
  const auto o = ReadCommandLine(context, "list", args, {.simulate = true}, kListHelp, exit);
  if (!o) return exit;
  const auto configured = OpenConfigured(context);
  if (!configured) return kExitFailure;
  const ReceiverIds ids = configured->ids;
  auto link = OpenLink(context, ids, o->simulate);
  if (!link) return kExitFailure;
  int found = 0;
  // The callback returns true for every device, matching or not.
  link->hid->Enumerate([&](HidDevice& device) {
    const HidAttributes a = device.Attributes();
    // Only interfaces with both the configured vendor and product id are printed and counted.
    if (a.vendorId != ids.vendorId || a.productId != ids.productId) return true;
    context.out << device.Path() << "  " << IdsText(ids) << "  firmware "
                << FirmwareVersionText(a.versionNumber) << "  "
                << (IsCommandInterface(device) ? "command interface" : "other interface") << "\n";
    ++found;
    return true;
  });
  // Zero matches is a failure with exit status 1, even though the walk itself worked.
  if (found == 0) return Fail(context, "no receiver found (VID:PID " + IdsText(ids) + ")");
  return kExitOk;
}

// --- watch

PollEventLoop* watchLoop = nullptr;

// Runs as a signal handler, so it only asks the loop to end; Run returns after that and Watch
// cleans up.
extern "C" void StopWatching(int) {
  if (watchLoop != nullptr) watchLoop->Terminate();
}

// The simulated mouse steps through the DPI levels, drains its battery and now and then asks
// for the polling rate back.
std::unique_ptr<Timer> StartSimulatedReports(EventLoop& loop, SimReceiver& receiver) {
  // A tick each 1000 ms: tick 1 sends level 1 and battery 248, tick 3 sends level 3, battery 234
  // and a restore trigger, tick 6 wraps the level to 0, and at tick 37 the battery wraps from 3
  // back to 252.
  auto timer = loop.CreateTimer();
  timer->SetInterval(1000);
  timer->SetHandler([&receiver, tick = 0]() mutable {
    ++tick;
    receiver.SendDpiLevel(static_cast<std::uint8_t>(tick % 6));
    receiver.SendBattery(static_cast<std::uint8_t>(255 - (tick * 7) % 256));
    if (tick % 3 == 0) receiver.SendRestoreTrigger();
  });
  timer->Start();
  return timer;
}

int Watch(const Context& context, Args args) {
  int exit = kExitOk;
  const auto o = ReadCommandLine(context, "watch", args, {.simulate = true}, kWatchHelp, exit);
  if (!o) return exit;
  const auto configured = OpenConfigured(context);
  if (!configured) return kExitFailure;
  const ReceiverIds ids = configured->ids;
  // Both branches run on a PollEventLoop, which the static_cast below relies on and which lets the
  // simulated reports come in real time.
  auto link = o->simulate
                  ? std::optional<Link>(SimulatedLink(ids, std::make_unique<PollEventLoop>()))
                  : RealLink(context, ids);
  if (!link) return kExitFailure;

  ReportMonitor monitor(*link->hid, ids,
                        {.report =
                             [&context](const DeviceReport& report) {
                               // std::endl flushes each line, so a pipe reading the output sees
                               // each report as it arrives.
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
  // Not connected after Start is not an error: the monitor keeps waiting, and the connected
  // callback reports the receiver when it appears.
  if (!monitor.Connected()) context.err << "waiting for the receiver " << IdsText(ids) << std::endl;
  std::unique_ptr<Timer> demo;
  // The timer lives in `demo` until Watch returns, which keeps the simulated reports going for the
  // whole run.
  if (link->simulated != nullptr) demo = StartSimulatedReports(*link->loop, *link->simulated);

  // Set before the handlers are installed, so an early Ctrl+C already finds the loop to end.
  watchLoop = static_cast<PollEventLoop*>(link->loop.get());
  struct sigaction action {};
  action.sa_handler = StopWatching;
  sigemptyset(&action.sa_mask);
  struct sigaction previousInt {};
  struct sigaction previousTerm {};
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
  // Blocks until StopWatching terminates the loop; watch has no other way to end.
  link->loop->Run();
  // The previous handlers come back before watchLoop is cleared, so no signal handled by
  // StopWatching can find the loop gone.
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  watchLoop = nullptr;
  return kExitOk;
}

}  // namespace

// The handlers named in kCommands; each forwards to its implementation in the unnamed namespace.
int RunPlan(const Context& context, Args args) {
  return Plan(context, args);
}
int RunApply(const Context& context, Args args) {
  return Apply(context, args);
}
int RunList(const Context& context, Args args) {
  return List(context, args);
}
int RunWatch(const Context& context, Args args) {
  return Watch(context, args);
}

}  // namespace qv::ctl
