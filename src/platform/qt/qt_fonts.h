#pragma once
// Fonts: faces asked of fontconfig directly (one name at a time, instead of listing every family
// through Qt's font database), private font files through Qt's font database.

#include "platform/fonts.h"

namespace qv {

class QtFonts final : public Fonts {
 public:
  [[nodiscard]] bool FaceInstalled(const std::string& face) const override;
  [[nodiscard]] std::optional<int> AddPrivateFont(const std::string& path) override;
  void RemovePrivateFont(int handle) override;
};

}  // namespace qv
