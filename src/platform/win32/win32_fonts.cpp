#include "platform/win32/win32_fonts.h"

#include <windows.h>

#include <cwchar>

#include "platform/win32/wide_text.h"

namespace qv::win32 {
namespace {

int CALLBACK FoundFace(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metric*/, DWORD /*type*/,
                       LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

Win32Fonts::~Win32Fonts() {
  for (const auto& [handle, path] : added_)
    RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr);
}

bool Win32Fonts::FaceInstalled(const std::string& face) const {
  const std::wstring wide = WideFromUtf8(face);
  if (wide.empty() || wide.size() >= LF_FACESIZE) return false;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(query.lfFaceName, wide.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  // Enumerates the family by its exact name, private fonts and font substitutes included;
  // the mapper's fallback for unknown names is never listed.
  EnumFontFamiliesExW(dc, &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

std::optional<int> Win32Fonts::AddPrivateFont(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  if (AddFontResourceExW(wide.c_str(), FR_PRIVATE, nullptr) <= 0) return std::nullopt;
  const int handle = nextHandle_++;
  added_.emplace(handle, std::move(wide));
  return handle;
}

void Win32Fonts::RemovePrivateFont(int handle) {
  const auto it = added_.find(handle);
  if (it == added_.end()) return;
  RemoveFontResourceExW(it->second.c_str(), FR_PRIVATE, nullptr);
  added_.erase(it);
}

}  // namespace qv::win32
