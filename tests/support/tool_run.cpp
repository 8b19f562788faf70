/*
 * Runs a shell command through popen with QV217R_POINTER_BACKEND=none set for it, and reads all of
 * its standard output into out. Once pclose has waited for it, standard error is read back from
 * the file it was redirected to.
 */
#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qv::test {

ToolRun RunTool(const std::string& commandLine, const std::filesystem::path& errFile) {
  ToolRun run;
  // The tool under test must leave the tester's own desktop pointer settings alone.
  const std::string command =
      "QV217R_POINTER_BACKEND=none " + commandLine + " 2>'" + errFile.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    run.err = "popen failed";
    return run;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  // The status is -1 when the shell did not exit normally, for instance when it was killed by a
  // signal.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = ReadWholeFile(errFile);
  return run;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qv::test
