#pragma once
// The Fonts port on GDI: faces the font mapper knows, and font files added for this process
// only (FR_PRIVATE), so nothing is installed for other programs.

#include <map>
#include <string>

#include "platform/fonts.h"

namespace qv::win32 {

// The face GDI is asked for in place of `face`: the face itself where the system has it, else
// the face made to its metrics where that one is there (Carlito for Calibri, as fontconfig
// substitutes on Linux), so a text takes the room the skin was laid out for; else `face`, left
// to the font mapper.
[[nodiscard]] std::wstring DrawnFace(const std::wstring& face);

class Win32Fonts final : public Fonts {
 public:
  Win32Fonts() = default;
  ~Win32Fonts() override;
  Win32Fonts(const Win32Fonts&) = delete;
  Win32Fonts& operator=(const Win32Fonts&) = delete;

  [[nodiscard]] bool FaceInstalled(const std::string& face) const override;
  [[nodiscard]] std::optional<int> AddPrivateFont(const std::string& path) override;
  void RemovePrivateFont(int handle) override;

 private:
  std::map<int, std::wstring> added_;
  int nextHandle_ = 1;
};

}  // namespace qv::win32
