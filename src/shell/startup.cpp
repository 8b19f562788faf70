// Start-up and the hand-over to a copy that already runs.

#include "shell/startup.h"

#include <optional>

namespace qv {
namespace {

// A second start: asks the running copy to end (waiting for it, and ending it when it does not
// react) or to show its window.
void HandOver(const StartupOptions& options, const StartupPorts& ports) {
  if (options.closeMode) {
    if (!ports.instance.Send(kInstanceMessageClose, kInstanceTags.tag16, kInstanceTags.tag32)) {
      return;
    }
    const bool ended = ports.instance.WaitForPrimaryExit(kCloseWaitMs);
    if (ports.diagnostic) ports.diagnostic(ended ? "WAIT_OBJECT_0" : "WAIT_TIMEOUT");
    if (!ended) (void)ports.instance.TerminatePrimary();
    return;
  }
  if (ports.instance.Send(kInstanceMessageShow, kInstanceTags.tag16, kInstanceTags.tag32)) {
    ports.loop.Sleep(kShowWaitMs);
  }
}

bool Refuse(const StartupPorts& ports) {
  ports.loop.Terminate();
  return false;
}

// The claim, or none when this copy ends here (after handing over, or in close mode).
std::optional<InstanceClaim> ClaimOrHandOver(const StartupOptions& options,
                                             const StartupPorts& ports) {
  const InstanceClaim claim = ports.instance.TryBecomePrimary();
  if (claim == InstanceClaim::OtherRunning) {
    HandOver(options, ports);
    (void)Refuse(ports);
    return std::nullopt;
  }
  if (options.closeMode) {
    (void)Refuse(ports);
    return std::nullopt;
  }
  return claim;
}

}  // namespace

StartupOptions ReadCommandLine(const std::vector<std::string>& arguments) {
  StartupOptions options;
  if (arguments.size() != 1) return options;
  if (arguments[0] == "Destroy") options.closeMode = true;
  if (arguments[0] == "Hide") options.showOnFirstArrival = false;
  return options;
}

bool StartProcess(const StartupOptions& options, const StartupPorts& ports,
                  const std::function<bool()>& prepare) {
  if (!ClaimOrHandOver(options, ports)) return false;
  return !prepare || prepare();
}

bool StartupCheck(const StartupOptions& options, const StartupPorts& ports,
                  const StartupSteps& steps) {
  const auto claimed = ClaimOrHandOver(options, ports);
  if (!claimed) return false;
  const InstanceClaim claim = *claimed;
  // Unavailable (no private runtime folder): run on without the single-instance guard rather
  // than refuse to start at all.
  if (steps.loadProfiles) steps.loadProfiles();
  if (!steps.skinPresent || !steps.skinPresent()) {
    ports.messageBox.Show(kNoSkinMessage);
    return Refuse(ports);
  }
  // Only now can a second start find this copy.
  if (claim == InstanceClaim::Primary) (void)ports.instance.Listen();
  if (steps.ready) steps.ready();
  return true;
}

}  // namespace qv
