// The main of every test program: GoogleTest's own, except that a run with skipped cases and
// no failure ends with 77, so that ctest reports the program as skipped where it runs all its
// cases as one test (the Windows build under Wine) instead of as a plain pass.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
  return result;
}
