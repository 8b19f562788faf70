#pragma once
// Tests run in virtual time on the same clock that lets the command-line tool plan a download
// without waiting out its pauses: a 3000 ms timeout passes in microseconds and at exactly
// 3000 ms.

#include "platform/sim/manual_clock.h"

namespace qv::test {

using VirtualClock = ManualClock;

}  // namespace qv::test
