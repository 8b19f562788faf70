// libFuzzer target of whole skins: the input is a description file, then a NUL byte, then a
// picture that is stored under every picture name the description gives (and the first thumb's),
// and the skin is read as the program reads it, controls and mask included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "skin/skin_file.h"
#include "skin/skin_image.h"
#include "support/fuzz_scratch.h"

namespace {

void StorePicture(const std::filesystem::path& folder, const std::string& name,
                  std::string_view picture) {
  if (name.empty()) return;
  const auto path = qv::SkinFilePath(folder, name).lexically_normal();
  // Only inside the scratch folder, whatever the name says.
  const auto inside = path.lexically_relative(folder);
  if (inside.empty() || *inside.begin() == "..") return;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  qv::test::WriteFuzzFile(path, picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = qv::test::AsText(data, size);
  const std::string_view description = qv::test::TakePart(rest);
  const auto folder = qv::test::FreshFolder("skin");
  qv::test::WriteFuzzFile(folder / "skin.ini", description);
  const qv::IniFile ini = qv::IniFile::Parse(description);
  for (const char* key : {"Normal", "Over", "Down", "Disable", "Mask"}) {
    StorePicture(folder, ini.GetString("SCREEN", key, ""), rest);
  }
  StorePicture(folder, std::string(qv::ThumbFileName(0)), rest);

  std::vector<qv::SkinProblem> problems;
  const auto skin = qv::ReadSkinDescription(folder, "skin.ini", &problems);
  if (!skin) return 0;
  if (!skin->images.normal) __builtin_trap();
  for (const qv::TSkinButton& control : skin->controls) {
    if (control.Name.empty() || control.BaseRect.right <= control.BaseRect.left) __builtin_trap();
  }
  (void)qv::MaskRegion(skin->maskPath, 0xFFFFFF);
  return 0;
}
