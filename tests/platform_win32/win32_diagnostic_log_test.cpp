// The tray application's log: lines appended in the settings folder (made when missing), kept
// across starts, and started afresh once it grew past its limit.

#include "platform/win32/win32_diagnostic_log.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace qv::win32 {
namespace {

TEST(Win32DiagnosticLog, LinesAreAppendedAcrossStartsAndAnOversizedLogStartsAfresh) {
  test::TempFolder root("qv-log");
  const auto file = root / "settings" / "qv217r-config.log";
  {
    Win32DiagnosticLog log(file);
    log.Write("qv217r-config: first");
    log.Write("Grüße");
  }
  {
    Win32DiagnosticLog log(file);
    log.Write("second start");
  }
  EXPECT_EQ(root.Read("settings/qv217r-config.log"),
            "qv217r-config: first\r\nGrüße\r\nsecond start\r\n");

  root.Write("settings/qv217r-config.log", std::string(kMaxDiagnosticLogBytes + 1, 'x'));
  {
    Win32DiagnosticLog log(file);
    log.Write("after the limit");
  }
  EXPECT_EQ(root.Read("settings/qv217r-config.log"), "after the limit\r\n");
}

}  // namespace
}  // namespace qv::win32
