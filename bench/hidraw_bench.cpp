// hidraw_bench: what the hidraw adapter adds to each command, through the real syscalls
// against the virtual receiver's FUSE node, and how often qv217r-ctl wakes up while it waits
// for a receiver that is not there. Needs root and /dev/fuse for the first part.
//
// Usage: hidraw_bench [commands]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/folder_node_source.h"
#include "platform/linux/linux_hid_controller.h"
#include "platform/linux/poll_event_loop.h"

// Spawn reads environ so that the child starts with this process's environment plus any extra
// entries.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Both paths write these bytes unchanged on every round trip. AckListener counts an answer whose
// report id and first byte equal the first two bytes here, so both measurements wait for the same
// reply.
constexpr std::array<std::uint8_t, 7> kCommand = {0x05, 0x31, 0x04, 0x0C, 0x10, 0x00, 0x00};

// Runs argv[0] by its path with no PATH search, and sends the child's stdout and stderr to
// /dev/null. The char pointers point into argv and env, which outlive the posix_spawn call.
// Returns -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> args;
  std::vector<char*> envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Blocks in waitpid until the child has exited, so the child is also reaped here.
void Stop(pid_t pid) {
  (void)::kill(pid, SIGTERM);
  int status = 0;
  (void)::waitpid(pid, &status, 0);
}

struct Figures {
  double median = 0;
  double p90 = 0;
  double p99 = 0;
};

// Takes the vector by value, so sorting leaves the caller's samples alone. Uses the nearest rank
// without interpolation: with 2000 samples, p90 is index 0.9 × 1999 = 1799.1, truncated to 1799.
// Callers check that the vector is not empty.
Figures Summarise(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[static_cast<std::size_t>(q * (us.size() - 1))]; };
  return {at(0.5), at(0.9), at(0.99)};
}

void Print(const char* what, const Figures& f) {
  std::printf("  %-44s median %7.1f us   p90 %7.1f us   p99 %7.1f us\n", what, f.median, f.p90,
              f.p99);
}

// Checks every 10 ms, 500 times, so it gives up after about five seconds.
bool WaitForNode(const fs::path& node) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(node)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// write(), poll() until the answer is there, read(): the syscalls alone, no adapter.
std::vector<double> RawRoundTrips(const fs::path& node, int count) {
  std::vector<double> us;
  // The non-blocking open means the read after poll cannot hang; poll's 3 s timeout bounds each
  // wait instead.
  const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return us;
  std::array<std::uint8_t, 64> buffer{};
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    // A short write, a poll timeout or error, or a failed or empty read ends the run early; the
    // samples gathered so far are still returned.
    if (::write(fd, kCommand.data(), kCommand.size()) != static_cast<ssize_t>(kCommand.size()))
      break;
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, 3000) != 1 || ::read(fd, buffer.data(), buffer.size()) <= 0) break;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ::close(fd);
  return us;
}

// Only answers matter here; arrival and unplug are ignored because the benchmark checks out the
// device itself.
struct AckListener final : qv::HidControllerListener {
  void OnArrival(qv::HidDevice&) override {}
  void OnDeviceUnplug(qv::HidDevice&) override {}
  void OnDeviceData(qv::HidDevice&, std::uint8_t id, std::span<const std::uint8_t> data) override {
    if (id == 5 && !data.empty() && data[0] == 0x31) ++acks;
  }
  int acks = 0;
};

// The same command through the controller: Write(), the reader thread, the post to the event
// loop, the listener.
std::vector<double> AdapterRoundTrips(const fs::path& folder, int count) {
  std::vector<double> us;
  qv::PollEventLoop loop;
  auto controller = qv::linux_hid::LinuxHidController::Create(
      loop, std::make_unique<qv::linux_hid::FolderNodeSource>(folder.string()), {});
  if (!controller) return us;
  AckListener listener;
  controller->SetListener(&listener);
  // Takes a device whose capabilities report usage page 0xF1F2; if there is none, nothing is
  // measured.
  qv::HidDevice* device = controller->CheckOutByCallback([](qv::HidDevice& d) {
    const auto caps = d.Caps();
    return caps && caps->usagePage == 0xF1F2;
  });
  if (device == nullptr) return us;
  for (int i = 0; i < count; ++i) {
    // Taking the count before the write lets only an answer that arrives after this write end the
    // wait.
    const int before = listener.acks;
    const auto start = Clock::now();
    if (!device->Write(kCommand)) break;
    // Runs the event loop until the listener has counted the new answer; a false result ends the
    // run.
    if (!loop.WaitUntil([&] { return listener.acks > before; })) break;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  controller->CheckIn(device);
  return us;
}

void CommandOverhead(int count) {
  std::printf(
      "Per command, through write(), FUSE, the virtual receiver's firmware model (no\n"
      "added latency) and back, %d commands:\n",
      count);
  // The virtual receiver's node lives on FUSE, so without root or /dev/fuse this section is
  // reported as skipped instead of failing.
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
    std::printf("  skipped: needs root and /dev/fuse\n");
    return;
  }
  const fs::path base =
      fs::temp_directory_path() / ("qv-hidraw-bench-" + std::to_string(::getpid()));
  fs::create_directories(base);
  const pid_t receiver =
      Spawn({QV_VIRTUAL_RECEIVER, "--base", base.string(), "--latency-ms", "0"}, {});
  // The receiver must create dev/hidraw0 under base within the wait. A receiver that started but
  // never made the node is stopped here.
  if (receiver < 0 || !WaitForNode(base / "dev" / "hidraw0")) {
    std::printf("  skipped: the virtual receiver did not start\n");
    if (receiver > 0) Stop(receiver);
    return;
  }
  (void)RawRoundTrips(base / "dev" / "hidraw0", 50);  // warm up
  const auto raw = RawRoundTrips(base / "dev" / "hidraw0", count);
  const auto adapter = AdapterRoundTrips(base / "dev", count);
  Stop(receiver);
  fs::remove_all(base);
  if (raw.empty() || adapter.empty()) {
    std::printf("  failed: no answers\n");
    return;
  }
  const Figures r = Summarise(raw);
  const Figures a = Summarise(adapter);
  Print("syscalls alone (write, poll, read)", r);
  Print("through the adapter and the event loop", a);
  std::printf("  added by the adapter (median difference)      %7.1f us   (target below 1000 us)\n",
              a.median - r.median);
}

// Voluntary and involuntary context switches of every thread of a process.
long ContextSwitches(pid_t pid) {
  // Sums voluntary_ctxt_switches and nonvoluntary_ctxt_switches for each thread, since both lines
  // contain the searched text. A process that has gone yields no entries through the error code,
  // and so gives 0.
  long total = 0;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
      }
    }
  }
  return total;
}

void IdleWakeUps(const char* what, const std::vector<std::string>& env, const fs::path& config) {
  const pid_t pid = Spawn({QV_CTL, "--config-dir", config.string(), "watch"}, env);
  if (pid < 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past start-up
  // Only switches made during the next three seconds count, which leaves start-up work out.
  const long before = ContextSwitches(pid);
  constexpr int kSeconds = 3;
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const long after = ContextSwitches(pid);
  int status = 0;
  // WNOHANG checks without blocking. A child that has already exited is reaped by this call, so
  // only a running one reaches Stop.
  if (::waitpid(pid, &status, WNOHANG) == pid) {
    std::printf("  %-44s qv217r-ctl watch ended early; no figure\n", what);
    return;
  }
  Stop(pid);
  std::printf("  %-44s %ld context switches in %d s (all threads)\n", what, after - before,
              kSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  // Uses at least 10 commands. A non-numeric argument reads as 0 and so becomes 10; with no
  // argument the count is 2000.
  const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  CommandOverhead(count);

  std::printf("\nqv217r-ctl watch with no receiver present, after start-up:\n");
  const fs::path scratch =
      fs::temp_directory_path() / ("qv-idle-bench-" + std::to_string(::getpid()));
  // The empty folder has no nodes. The second run gets it through QV217R_HIDRAW_DIR, so folder
  // discovery finds nothing.
  fs::create_directories(scratch / "config");
  fs::create_directories(scratch / "empty");
  IdleWakeUps("udev discovery", {}, scratch / "config");
  IdleWakeUps("folder discovery (empty QV217R_HIDRAW_DIR)",
              {"QV217R_HIDRAW_DIR=" + (scratch / "empty").string()}, scratch / "config");
  fs::remove_all(scratch);
  return 0;
}
