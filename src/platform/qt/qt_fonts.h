#pragma once
// Fonts through Qt's font database, which asks fontconfig.

#include "platform/fonts.h"

namespace qv {

class QtFonts final : public Fonts {
 public:
  [[nodiscard]] std::vector<std::string> Families() const override;
  [[nodiscard]] std::string ResolvedFamily(const std::string& face) const override;
  [[nodiscard]] std::optional<int> AddPrivateFont(const std::string& path) override;
  void RemovePrivateFont(int handle) override;
};

}  // namespace qv
