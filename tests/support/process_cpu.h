#pragma once
// The processor time this process has used so far, user and system, in microseconds: what a
// test reads to tell a sleeping wait from a spinning one.

#include <cstdint>

namespace qv::test {

[[nodiscard]] std::int64_t ProcessCpuMicros();

}  // namespace qv::test
