#pragma once
// Names both Windows programs know: the tray application's main window, by which the tool
// tells the application's own request pipe from another program's.

#include "shell/main_window.h"

namespace qv {

inline constexpr wchar_t kMainWindowClass[] = L"TForm1";

}  // namespace qv
