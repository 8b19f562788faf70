// qv217r-ctl plan and apply: a profile written to the mouse, planned on the simulated receiver
// or applied as the APPLY button does.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/utf8_path.h"
#include "ctl/command_options.h"
#include "ctl/device_link_setup.h"
#include "ctl/tool.h"
#include "device/device_link.h"
#include "platform/sim/manual_clock.h"
#include "shell/startup.h"

namespace qv::ctl {
namespace {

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
    "--no-pointer leaves the desktop's pointer settings alone when the tool applies alone.\n"
    "While qv217r-config runs for this user and display, the profile is handed to it: it\n"
    "imports FILE into the active slot, applies the slot as its APPLY button does (pointer\n"
    "settings included) and the tool reports its answer. While it is writing a profile or\n"
    "one of its windows waits for the user, the tool waits for that to finish first.\n";

std::string HexLine(std::span<const std::uint8_t> bytes) {
  std::string line;
  char byte[4];
  for (const std::uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, line.empty() ? "%02x" : " %02x", b);
    line += byte;
  }
  return line;
}

// The tool has no window or tray; with a session it writes the settings and profile files as
// the application does, and with a pointer backend it sets the desktop's pointer settings.
class ToolHost final : public HeadlessHost {
 public:
  explicit ToolHost(Session* session, PointerSettingsBackend* pointer = nullptr)
      : session_(session), pointer_(pointer) {}

  void ApplyPointerSettings(const ProfileRecord& profile) override {
    if (pointer_ == nullptr) return;
    pointerOutcome = qv::ApplyPointerSettings(profile, *pointer_);
    pointer_->Flush();
  }

  void SaveAllProfiles() override {
    if (session_ != nullptr) writes.Add(session_->profiles.Save(kAllSlots));
  }
  void SetActiveProfile(int slot) override {
    if (session_ == nullptr) return;
    writes.Add(qv::SetActiveProfile(session_->settings, slot, session_->profiles.CurrentProfile()));
  }
  void SaveCurrentDpi(int level) override {
    if (session_ != nullptr) (void)qv::SaveCurrentDpi(session_->settings, level);
  }

  FileWriteResult writes;                             // the first file that could not be written
  std::optional<PointerApplyOutcome> pointerOutcome;  // of the last download

 private:
  Session* session_;
  PointerSettingsBackend* pointer_;
};

// --- plan

struct PlanInput {
  ProfileTable table{};
  int current = 0;
  ReceiverIds ids{kDefaultReceiverVid, kDefaultReceiverPid};
};

std::optional<PlanInput> PlanProfile(const Context& context, const CommandOptions& o) {
  PlanInput input;
  if (o.slot) {
    auto session = OpenSession(context, o.slot);
    if (!session) return std::nullopt;
    input.table = session->profiles.Table();
    input.current = *o.slot;
    input.ids = session->Ids();
    return input;
  }
  const ProfileFileRead read = ReadProfileFile(*o.file);
  if (!read.record) {
    (void)Fail(context, o.file->string() + ": " + ProfileFileStatusText(read.status));
    return std::nullopt;
  }
  ResetProfiles(input.table, kAllSlots);
  input.table[0] = *read.record;
  return input;
}

int Plan(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(
      context, "plan", args, {.operands = Operands::SlotOrFile, .again = true}, kPlanHelp);
  if (parsed.exit) return *parsed.exit;
  auto input = PlanProfile(context, parsed.options);
  if (!input) return kExitFailure;

  // On a clock of its own, so that the simulated receiver's pauses cost no time.
  Link link = SimulatedLink(input->ids, std::make_unique<ManualClock>());
  ToolHost host(nullptr);  // a plan writes no files
  Settings settings;       // in memory only, with the planned slot as the active one
  settings.activeProfile = input->current;
  ProfileStore profiles(settings);
  profiles.Table() = input->table;
  DeviceLink device(*link.loop, link.Hid(), host, profiles, input->ids);
  device.SetAppReady(true);
  device.Enumerate();  // the arrival writes the profile
  SimReceiver& receiver = link.simulated->Receiver();
  if (parsed.options.again) {
    receiver.ClearWritten();
    device.DownloadProfile(false);
  }
  if (!device.LastDownload().complete)
    return Fail(context, "the simulated mouse refused the profile");
  for (const auto& report : receiver.Written()) context.out << HexLine(report) << "\n";
  return kExitOk;
}

// --- apply

std::string FailureText(const DownloadOutcome& outcome, ReceiverIds ids) {
  if (outcome.failure == CommandResult::NoReceiver) {
    return "no receiver is connected (VID:PID " + IdsText(ids) + ")";
  }
  if (!outcome.failedCommand) return "it holds no profile to write";
  return "the mouse did not take it: command " + HexLine(outcome.failedCommand->Bytes()) +
         " failed: " + CommandResultText(outcome.failure);
}

// Puts the profile to apply into the current slot; false after printing why not.
bool ChooseProfile(const Context& context, const CommandOptions& o, ProfileStore& profiles) {
  if (o.slot) {
    profiles.SetCurrentProfile(*o.slot);
    return true;
  }
  const ProfileFileStatus status = profiles.Import(*o.file);
  if (status == ProfileFileStatus::Valid) return true;
  (void)Fail(context,
             o.file->string() + ": " + ProfileFileStatusText(status) + "; nothing applied");
  return false;
}

// A profile applied while qv217r-config runs is applied by it, so that its window, tray and
// files agree and the mouse gets the profile once. A file goes into the active slot as the
// tool alone puts it there: imported by the application, then applied. A simulated receiver is
// the tool's own business.
std::optional<int> HandOver(const Context& context, const CommandOptions& o) {
  if (o.simulate) return std::nullopt;
  if (o.slot) {
    return RunInRunningApp(
        context, {.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = *o.slot});
  }
  // The application keeps "CurrentProfile" up to date in config.ini.
  const auto settings = LoadToolSettings(context);
  if (!settings) return kExitFailure;
  const int slot = settings->activeProfile;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*o.file, error);
  const auto imported =
      HandToRunningApp(context, {.number = kInstanceRequestImport,
                                 .tags = kInstanceTags,
                                 .argument = slot,
                                 .path = Utf8FromPath(error ? *o.file : absolute)});
  if (!imported) return std::nullopt;
  if (imported->status != kExitOk) {
    return Fail(context, imported->text + "; nothing applied", imported->status);
  }
  return RunInRunningApp(
      context, {.number = kInstanceRequestApply, .tags = kInstanceTags, .argument = slot});
}

int Apply(const Context& context, Args args) {
  const ParsedOptions parsed = ReadCommandOptions(
      context, "apply", args,
      {.operands = Operands::SlotOrFile, .simulate = true, .noPointer = true}, kApplyHelp);
  if (parsed.exit) return *parsed.exit;
  const CommandOptions& o = parsed.options;
  if (const auto handed = HandOver(context, o)) return *handed;
  auto session = OpenSession(context, o.slot);
  if (!session) return kExitFailure;
  const ReceiverIds ids = session->Ids();
  if (!ChooseProfile(context, o, session->profiles)) return kExitFailure;
  auto link = o.simulate ? std::optional<Link>(SimulatedLink(ids, std::make_unique<ManualClock>()))
                         : RealLink(context, ids);
  if (!link) return kExitFailure;

  // A script that switches profiles expects the whole profile, desktop settings included.
  const auto pointer = o.noPointer ? nullptr : context.platform.pointerSettings();
  ToolHost host(session.get(), pointer.get());
  DeviceLink device(*link->loop, link->Hid(), host, session->profiles, ids);
  device.SetAppReady(true);
  device.SetShowOnFirstArrival(false);
  device.Enumerate();
  // A receiver found here got the profile with its arrival: one download is enough.
  if (device.LastArrivalMs()) {
    host.SetActiveProfile(session->profiles.CurrentProfile());
  } else {
    device.DownloadProfile(true);
  }
  // At exit as at shut-down: a raised polling rate goes back without waiting for the timer.
  device.SendPendingRestore();

  const std::string slot = "slot " + std::to_string(session->profiles.CurrentProfile() + 1);
  // Without a desktop backend there is nothing to report.
  if (host.pointerOutcome && pointer->Name() != "none") {
    context.out << PointerOutcomeText(pointer->Name(), *host.pointerOutcome) << "\n";
  }
  if (!host.writes) return Fail(context, CannotWrite(host.writes.Failure()));
  const DownloadOutcome& outcome = device.LastDownload();
  if (!outcome.complete) {
    return Fail(context, slot + " is the active profile, but " + FailureText(outcome, ids));
  }
  context.out << slot << " is the active profile; the mouse took it\n";
  return kExitOk;
}

}  // namespace

int RunPlan(const Context& context, Args args) {
  return Plan(context, args);
}
int RunApply(const Context& context, Args args) {
  return Apply(context, args);
}

}  // namespace qv::ctl
