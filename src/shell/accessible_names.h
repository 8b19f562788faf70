#pragma once
// Names for assistive technology: the controls that show only a picture get a text here, and
// the main window's controls their roles. The captions drawn on the controls are their names
// otherwise.

#include <string>
#include <string_view>

#include "shell/language_tables.h"
#include "skin/skin_access.h"

namespace qv {

// The name of a control that shows no caption, in the language in use (English where the
// table has no text of that language); empty for a control the table does not know.
[[nodiscard]] std::string PictureControlName(std::string_view control, const UiLanguage& language);

// Role and name of a control of the main window's frame or of one of its pages.
[[nodiscard]] ControlDescription DescribeMainWindowControl(const TSkinButton& control,
                                                           const UiLanguage& language);

}  // namespace qv
