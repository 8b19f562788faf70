/*
 * Passes Windows' system default language id through unchanged, sublanguage bits included.
 */
#include "platform/win32/win32_ui_language.h"

#include <windows.h>

namespace qv::win32 {

std::uint16_t SystemLanguageId() {
  return GetSystemDefaultLangID();
}

}  // namespace qv::win32
