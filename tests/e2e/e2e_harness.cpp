/*
 * Runs the end-to-end bench. Child starts a program with fork and execve, sends its output to
 * files named by a tag in the bench folder, and can wait on it through a pidfd with a time limit.
 * Bench starts the virtual receiver as such a child and talks to it over a Unix socket named
 * control in the same folder, one line out and one line back. It reads numbers and the mouse JSON
 * from the receiver's state answers by plain text search. Ctl runs the tool under test against the
 * bench's config folder and device directory and collects its exit code and output. A Child that
 * is still running when destroyed is killed and reaped.
 */
#include "e2e_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace qv::e2e {

namespace {

// Limits for one tool run, and for any wait on the receiver's state or output text.
constexpr auto kCtlLimit = std::chrono::seconds(20);
constexpr auto kStateLimit = std::chrono::seconds(10);

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the null-terminated array execve needs. The pointers point into strings, which must
// outlive their use and must not be resized.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// Returns why the bench cannot run, or empty text when it can.
std::string MissingPrerequisite() {
  if (::geteuid() != 0) return "needs root: the virtual receiver mounts FUSE file systems";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "needs /dev/fuse for the virtual receiver";
  return {};
}

std::optional<Child> Child::Start(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& extraEnv,
                                  const std::filesystem::path& dir, const std::string& tag) {
  Child child;
  child.out_ = dir / (tag + ".out");
  child.err_ = dir / (tag + ".err");
  // The argument and environment arrays are built before fork, so the child only opens files,
  // duplicates descriptors and execs. The child inherits this process's environment with extraEnv
  // appended after it.
  std::vector<std::string> args = argv;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  auto argp = Pointers(args);
  auto envp = Pointers(env);
  const std::string out = child.out_.string();
  const std::string err = child.err_.string();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit code 126 reports that the output files could not be set up, and 127 below reports that
    // execve itself failed. Wait reads both back as the exit code.
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  child.pid_ = pid;
  // The pidfd becomes readable when the child exits. Wait polls it with a time limit instead of
  // blocking in waitpid.
  child.pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return child;
}

// Leaves -1 in both of other's handles, so its destructor neither kills nor closes what this
// object now owns.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

Child::~Child() {
  if (pid_ > 0) {
    (void)::kill(pid_, SIGKILL);
    int status = 0;
    (void)::waitpid(pid_, &status, 0);
  }
  if (pidfd_ >= 0) ::close(pidfd_);
}

// Polls the pidfd up to limit, retrying after a signal interruption. On timeout or poll error the
// child is killed; either way it is then reaped. The result is the exit status, 128 plus the
// signal number for a killed child, or nullopt on timeout. pid_ becomes -1 once reaped, so the
// destructor does not signal it again.
std::optional<int> Child::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  pollfd fd{.fd = pidfd_, .events = POLLIN, .revents = 0};
  int ready = 0;
  do {
    ready = ::poll(&fd, 1, static_cast<int>(limit.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) {
    (void)::kill(pid_, SIGKILL);
  }
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  pid_ = -1;
  if (ready <= 0) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Child::Out() const {
  return ReadAll(out_);
}
std::string Child::Err() const {
  return ReadAll(err_);
}

namespace {
// Re-reads the whole file every 10 ms until text appears or kStateLimit passes.
bool WaitForText(const std::filesystem::path& file, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kStateLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadAll(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
}  // namespace

bool Child::WaitForOut(const std::string& text) const {
  return WaitForText(out_, text);
}
bool Child::WaitForErr(const std::string& text) const {
  return WaitForText(err_, text);
}

// Creates the config folder the tool will use and starts the receiver on the bench folder. The
// receiver counts as up once "state 0" gets any answer; a receiver that never answers leads to an
// error carrying its error output.
bool Bench::Start(const std::vector<std::string>& options, std::string& error) {
  std::filesystem::create_directories(dir_ / "config");
  std::vector<std::string> argv = {QV_VIRTUAL_RECEIVER, "--base", dir_.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  auto started = Child::Start(argv, {}, dir_, "virtual-receiver");
  if (started) receiver_.emplace(std::move(*started));
  if (!receiver_) {
    error = "cannot start the virtual receiver";
    return false;
  }
  // Ready once the control socket answers.
  const auto deadline = std::chrono::steady_clock::now() + kStateLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!Send("state 0").empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "the virtual receiver did not come up: " + receiver_->Err();
  return false;
}

// Asks the receiver to quit and gives it five seconds; the Child destructor kills it if it is
// still running.
Bench::~Bench() {
  if (receiver_) {
    (void)Send("quit");
    (void)receiver_->Wait(std::chrono::seconds(5));
  }
}

// Returns empty text for every failure: a socket path too long for sun_path with its terminator,
// no socket, no connection, a short send or no data. Reads until a newline arrives or the peer
// closes, then drops one trailing newline.
std::string Bench::Send(const std::string& command) const {
  const std::string path = (dir_ / "control").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  std::string answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string line = command + "\n";
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      char buffer[4096];
      while (answer.find('\n') == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(fd);
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

// Finds the first "field": in the state text and parses the digits after it. For the state
// {"moves":12} and field moves, this gives 12. Returns -1 when the field is absent.
long Bench::StateNumber(int node, const std::string& field) const {
  const std::string state = Send("state " + std::to_string(node));
  const std::string key = "\"" + field + "\":";
  const auto at = state.find(key);
  if (at == std::string::npos) return -1;
  return std::strtol(state.c_str() + at + key.size(), nullptr, 10);
}

// Returns everything after "mouse": except the final closing brace, so {"n":1,"mouse":{"x":2}}
// yields {"x":2}. The 8 is the length of "mouse": with its quotes and colon. Returns empty when
// the key is missing or the answer does not end in a brace.
std::string Bench::MouseJson(int node) const {
  const std::string state = Send("state " + std::to_string(node));
  const auto at = state.find("\"mouse\":");
  if (at == std::string::npos || state.back() != '}') return {};
  const auto begin = at + 8;
  return state.substr(begin, state.size() - 1 - begin);
}

// Waits until the field reaches at least value, polling every 5 ms; an absent field reads -1 and
// the wait continues.
bool Bench::WaitForNumber(int node, const std::string& field, long value) const {
  const auto deadline = std::chrono::steady_clock::now() + kStateLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (StateNumber(node, field) >= value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::vector<std::string> Bench::CtlArgv(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {QV_CTL, "--config-dir", (dir_ / "config").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<std::string> Bench::CtlEnv() const {
  // The tool under test must leave the tester's own desktop pointer settings alone.
  return {"QV217R_HIDRAW_DIR=" + (dir_ / "dev").string(), "QV217R_POINTER_BACKEND=none"};
}

std::optional<Child> Bench::StartCtl(const std::vector<std::string>& args,
                                     const std::string& tag) const {
  return Child::Start(CtlArgv(args), CtlEnv(), dir_, tag);
}

// The static counter gives each run its own tag, so a later run's output files do not overwrite an
// earlier one's. A failed start returns a default CtlResult, and a run past kCtlLimit is killed
// and reports exit code -1.
CtlResult Bench::Ctl(const std::vector<std::string>& args) const {
  static int runs = 0;
  auto child = StartCtl(args, "ctl-" + std::to_string(++runs));
  if (!child) return {};
  CtlResult result;
  result.exitCode = child->Wait(kCtlLimit).value_or(-1);
  result.out = child->Out();
  result.err = child->Err();
  return result;
}

}  // namespace qv::e2e
