#pragma once
// Installed font families, what a face name resolves to, and font files added for this
// process only.

#include <optional>
#include <string>
#include <vector>

namespace qv {

class Fonts {
 public:
  virtual ~Fonts() = default;

  // The family names of the installed fonts, as the font system spells them.
  [[nodiscard]] virtual std::vector<std::string> Families() const = 0;
  // The family the font system actually uses when `face` is asked for.
  [[nodiscard]] virtual std::string ResolvedFamily(const std::string& face) const = 0;

  // Adds the fonts of a file for this process until removed. A handle when the file gave at
  // least one font; none otherwise.
  [[nodiscard]] virtual std::optional<int> AddPrivateFont(const std::string& path) = 0;
  virtual void RemovePrivateFont(int handle) = 0;
};

}  // namespace qv
