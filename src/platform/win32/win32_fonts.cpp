#include "platform/win32/win32_fonts.h"

#include <windows.h>

#include <cwchar>
#include <map>
#include <utility>

#include "platform/win32/wide_text.h"

namespace qv::win32 {
namespace {

int CALLBACK FoundFace(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metric*/, DWORD /*type*/,
                       LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FamilyPresent(const std::wstring& face) {
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(query.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  // Enumerates the family by its exact name, private fonts and font substitutes included;
  // the mapper's fallback for unknown names is never listed.
  EnumFontFamiliesExW(dc, &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Faces drawn to the metrics of the common Windows faces, which free systems carry.
constexpr std::pair<const wchar_t*, const wchar_t*> kMetricTwins[] = {
    {L"Calibri", L"Carlito"},
    {L"Cambria", L"Caladea"},
    {L"Arial", L"Liberation Sans"},
    {L"Arial Narrow", L"Liberation Sans Narrow"},
    {L"Times New Roman", L"Liberation Serif"},
    {L"Courier New", L"Liberation Mono"},
};

// Asked once per face: drawing asks for every text. Private fonts added later may answer
// differently, so adding or removing one forgets the answers.
std::map<std::wstring, std::wstring>& DrawnFaces() {
  static std::map<std::wstring, std::wstring> faces;
  return faces;
}

std::wstring FindDrawnFace(const std::wstring& face) {
  if (FamilyPresent(face)) return face;
  for (const auto& [named, twin] : kMetricTwins) {
    if (_wcsicmp(face.c_str(), named) == 0 && FamilyPresent(twin)) return twin;
  }
  return face;
}

}  // namespace

std::wstring DrawnFace(const std::wstring& face) {
  auto& faces = DrawnFaces();
  if (const auto it = faces.find(face); it != faces.end()) return it->second;
  return faces.emplace(face, FindDrawnFace(face)).first->second;
}

Win32Fonts::~Win32Fonts() {
  for (const auto& [handle, path] : added_)
    RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr);
}

bool Win32Fonts::FaceInstalled(const std::string& face) const {
  const std::wstring wide = WideFromUtf8(face);
  return FamilyPresent(DrawnFace(wide));
}

std::optional<int> Win32Fonts::AddPrivateFont(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  if (AddFontResourceExW(wide.c_str(), FR_PRIVATE, nullptr) <= 0) return std::nullopt;
  DrawnFaces().clear();
  const int handle = nextHandle_++;
  added_.emplace(handle, std::move(wide));
  return handle;
}

void Win32Fonts::RemovePrivateFont(int handle) {
  const auto it = added_.find(handle);
  if (it == added_.end()) return;
  RemoveFontResourceExW(it->second.c_str(), FR_PRIVATE, nullptr);
  added_.erase(it);
  DrawnFaces().clear();
}

}  // namespace qv::win32
