#pragma once
// What /proc tells of a process whose window has the focus: its executable, command line,
// working folder and, for a Wine program, the drive letters of its prefix.

#include <string>
#include <string_view>
#include <vector>

#include "platform/focus_source.h"

namespace qv::linux_focus {

// The description of process `pid` (0: none known) with the window's class. What cannot be
// read (another user's process, one that has ended) stays empty.
[[nodiscard]] ForegroundProgram DescribeProcess(int pid, std::string windowClass,
                                                const std::string& procRoot = "/proc");

// The arguments of a /proc/PID/cmdline image: NUL-separated, trailing NULs are padding.
[[nodiscard]] std::vector<std::string> SplitCommandLine(std::string_view image);
// The value of one variable in a /proc/PID/environ image; empty when absent.
[[nodiscard]] std::string EnvironmentValue(std::string_view image, std::string_view name);

// The path with its links resolved; as it was when it does not exist.
[[nodiscard]] std::string ResolveLinks(const std::string& path);

}  // namespace qv::linux_focus
