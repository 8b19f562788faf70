/*
 * Reads the process's kernel and user times with GetProcessTimes and joins each FILETIME's two
 * 32-bit halves into one count. Returns 0 when the call fails.
 */
#include "support/process_cpu.h"

#include <windows.h>

namespace qv::test {

std::int64_t ProcessCpuMicros() {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user) == 0) return 0;
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // FILETIME counts 100 ns.
  return (ticks(kernel) + ticks(user)) / 10;
}

}  // namespace qv::test
