#pragma once
// The skin author's check of a description file: the controls as the engine reads them.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

struct SkinReport {
  std::string out;     // one line per control, in list order
  std::string errors;  // problems, one per line
  bool created = false;
};

// Each line: name, rectangle, text rectangle, SlantX and SlantY, BackColor as RRGGBB; the
// groups separated by tabs, the numbers of a group by spaces.
[[nodiscard]] SkinReport CheckSkin(const std::filesystem::path& folder, std::string_view file);

}  // namespace qv
