#include "platform/win32/win32_ui_language.h"

#include <windows.h>

#include <array>

#include "platform/win32/wide_text.h"

namespace qv::win32 {

std::string UserUiLocaleName() {
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> name{};
  const int length = LCIDToLocaleName(locale, name.data(), static_cast<int>(name.size()), 0);
  if (length <= 1) return {};
  return Utf8FromWide(std::wstring_view(name.data(), static_cast<std::size_t>(length - 1)));
}

}  // namespace qv::win32
