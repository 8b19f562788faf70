#pragma once
// Whether a font face is installed, and font files added for this process only.

#include <optional>
#include <string>

namespace qv {

class Fonts {
 public:
  virtual ~Fonts() = default;

  // Whether the font system has a family of that name, or puts an installed family in its place
  // on purpose (a metric-compatible alias such as Liberation Sans for Arial). The family every
  // unknown name falls back to does not count.
  [[nodiscard]] virtual bool FaceInstalled(const std::string& face) const = 0;

  // Adds the fonts of a file for this process until removed. A handle when the file gave at
  // least one font; none otherwise.
  [[nodiscard]] virtual std::optional<int> AddPrivateFont(const std::string& path) = 0;
  virtual void RemovePrivateFont(int handle) = 0;
};

}  // namespace qv
