#pragma once
// The helper programs of the desktop test mains (Xvfb, a tray host, a session bus): started as
// children, waited for through the line they report once up, and ended with the tests.

#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

inline pid_t Spawn(const char* program, const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv{const_cast<char*>(program)};
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(program, argv.data());
    _exit(127);
  }
  return pid;
}

// Starts a program that writes one line to the descriptor it is given (for "FD" in its
// arguments) once it is up; that line, empty when it never came.
inline std::string StartReporting(const char* program, std::vector<std::string> args, pid_t& pid) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  for (std::string& arg : args) {
    if (const auto at = arg.find("FD"); at != std::string::npos) {
      arg.replace(at, 2, std::to_string(pipeFds[1]));
    }
  }
  pid = Spawn(program, args);
  close(pipeFds[1]);
  std::string line;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipeFds[0]);
  return line;
}

// A private X server on a free display; the display's number, empty when it did not start.
inline std::string StartXvfb(pid_t& pid) {
  return StartReporting(
      "Xvfb", {"-displayfd", "FD", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, pid);
}

inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace qv::test
