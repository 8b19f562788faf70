#pragma once
// Runs qv217r-ctl as a user runs it, through the shell, and collects what it printed.

#include <filesystem>
#include <string>

namespace qv::test {

struct ToolRun {
  int status = -1;  // the exit status, -1 when the tool did not end normally
  std::string out;
  std::string err;
};

// `commandLine` is a complete shell command; standard error goes through `errFile`.
[[nodiscard]] ToolRun RunTool(const std::string& commandLine, const std::filesystem::path& errFile);

// The whole file, or empty when it cannot be read.
[[nodiscard]] std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace qv::test
