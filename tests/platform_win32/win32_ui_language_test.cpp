// The language the interface starts in, as Windows reports it, and the table it selects.

#include "platform/win32/win32_ui_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/language_tables.h"

namespace qv::win32 {
namespace {

// Wine takes the system language from the environment's locale (set per run by the test's
// definition); the id reaches the core whole, and selects the table only where it is equal.
TEST(Win32UiLanguage, systemLanguage_isTheFullIdOfTheLocale) {
  const char* expected = std::getenv("QV_TEST_UI_LANGUAGE_ID");
  const char* table = std::getenv("QV_TEST_UI_TABLE_ID");
  ASSERT_NE(expected, nullptr) << "QV_TEST_UI_LANGUAGE_ID names the locale's id";
  ASSERT_NE(table, nullptr) << "QV_TEST_UI_TABLE_ID names the table it selects";
  const std::uint16_t id = SystemLanguageId();
  EXPECT_EQ(id, std::atoi(expected));
  EXPECT_EQ(TableForSystemLanguage(id), std::atoi(table)) << id;
}

}  // namespace
}  // namespace qv::win32
