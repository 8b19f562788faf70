// What a profile download costs beyond what the mouse makes it wait: the default profile
// written to the simulated receiver (1 ms latency) on the real-time poll loop. Prints the
// wall time, the time added beyond the mandated pauses and the receiver's latency (per
// command), and the process CPU time of a whole download.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "device/device_link.h"
#include "platform/linux/poll_event_loop.h"
#include "platform/sim/sim_hid_controller.h"
#include "profiles/profile_files.h"

namespace qv {
namespace {

constexpr int kLatencyMs = 1;
constexpr int kRuns = 7;

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Run {
  double wallMs = 0;
  double cpuMs = 0;
  std::size_t commands = 0;
  int mandatedMs = 0;
};

// The pauses the sequence itself prescribes: 100 ms after every single action and commit,
// and the plain 100 ms pause before the levels.
int MandatedPauseMs(const std::vector<std::vector<std::uint8_t>>& written) {
  int ms = kDownloadPauseMs;
  for (const auto& report : written) {
    if (report[1] == 0x52 || report[1] == 0x53) ms += kCommandPauseMs;
  }
  return ms;
}

Run MeasureOnce() {
  PollEventLoop loop;
  SimHidController hid(loop);
  SimReceiverOptions options;
  options.vendorId = 0x3A5C;
  options.productId = 0x0217;
  options.guard = kCheckByteGuard;
  options.latencyMs = kLatencyMs;
  SimReceiver& receiver = hid.AddReceiver(options);
  Settings settings;  // no folders: nothing is written
  ProfileStore profiles(settings);
  ResetProfiles(profiles.Table(), -1);
  HeadlessHost host;
  DeviceLink link(loop, hid, host, profiles, {0x3A5C, 0x0217});
  link.SetAppReady(true);
  link.Enumerate();  // takes the receiver and writes the profile once
  receiver.ClearWritten();

  const double cpuBefore = CpuMs();
  const auto start = std::chrono::steady_clock::now();
  link.DownloadProfile(false);
  const auto end = std::chrono::steady_clock::now();
  Run run;
  run.cpuMs = CpuMs() - cpuBefore;
  run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
  run.commands = receiver.Written().size();
  run.mandatedMs = MandatedPauseMs(receiver.Written());
  if (!link.LastDownload().complete) std::printf("download failed\n");
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace
}  // namespace qv

int main() {
  using qv::Run;
  std::vector<double> wall;
  std::vector<double> added;
  std::vector<double> cpu;
  Run last;
  for (int i = 0; i < qv::kRuns; ++i) {
    last = qv::MeasureOnce();
    const double floor = last.mandatedMs + static_cast<double>(last.commands) * qv::kLatencyMs;
    wall.push_back(last.wallMs);
    added.push_back((last.wallMs - floor) / static_cast<double>(last.commands));
    cpu.push_back(last.cpuMs);
  }
  std::printf("default profile download, simulated receiver, %d ms latency, %d runs (median)\n",
              qv::kLatencyMs, qv::kRuns);
  std::printf("  commands                 %zu\n", last.commands);
  std::printf("  mandated pauses          %d ms\n", last.mandatedMs);
  std::printf("  wall time                %.2f ms\n", qv::Median(wall));
  std::printf("  added per command        %.3f ms (target < 1 ms)\n", qv::Median(added));
  std::printf("  process CPU per download %.2f ms (target < 20 ms)\n", qv::Median(cpu));
  return 0;
}
