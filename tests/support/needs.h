#pragma once
// A test that cannot get what it needs (a program, a desktop, a tray host, root) is skipped on
// a developer's machine, where a missing tool is no fault of the code, and fails under CI=true,
// where everything is installed and a skip would pass what was never checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace qv::test {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// Records the skip, or under CI=true the failure, as GTEST_SKIP and GTEST_FAIL do.
inline void Needs(const std::string& reason, const char* file, int line) {
  const bool ci = InCi();
  ::testing::internal::AssertHelper(
      ci ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip, file, line,
      "") = ::testing::Message() << (ci ? "CI=true and the test cannot run: " : "") << reason;
}

}  // namespace qv::test

// Ends the test (a return from the test body or SetUp) as skipped, or as failed under
// CI=true, with REASON.
#define QV_NEEDS(reason) return ::qv::test::Needs((reason), __FILE__, __LINE__)
