// The Windows loop keeps every promise of the event loops, in real time.

#include "platform/win32/win32_event_loop.h"

#include <gtest/gtest.h>

#include "support/event_loop_contract.h"

namespace qv::test {
namespace {

struct Win32Loop {
  static std::unique_ptr<EventLoop> Make() { return std::make_unique<win32::Win32EventLoop>(); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, EventLoopContract, Win32Loop);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RealTimeEventLoopContract, Win32Loop);

}  // namespace qv::test
