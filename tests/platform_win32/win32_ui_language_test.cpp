// The user's interface language as Windows reports it, mapped to the language tables' ids.

#include "platform/win32/win32_ui_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/language_tables.h"

namespace qv::win32 {
namespace {

// The interface language Wine takes from the environment's locale (set per run by the test's
// definition) reaches the core as the language id of that locale.
TEST(Win32UiLanguage, userUiLanguage_mapsToTheIdOfTheLocale) {
  const char* expected = std::getenv("QV_TEST_UI_LANGUAGE_ID");
  ASSERT_NE(expected, nullptr) << "QV_TEST_UI_LANGUAGE_ID names the locale's id";
  const std::string name = UserUiLocaleName();
  EXPECT_EQ(SystemLanguageIdFromLocale(name, "", ""), std::atoi(expected)) << name;
}

}  // namespace
}  // namespace qv::win32
