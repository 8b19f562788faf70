/*
 * Adds the process's user and system times from getrusage: whole seconds times a million, plus
 * both microsecond parts.
 */
#include "support/process_cpu.h"

#include <sys/resource.h>

namespace qv::test {

std::int64_t ProcessCpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL + usage.ru_utime.tv_usec +
         usage.ru_stime.tv_usec;
}

}  // namespace qv::test
