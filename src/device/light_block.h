#pragma once
// The program's image of the lighting state it last gave the mouse: the selected level, the
// colour and DPI code of each of the six levels as sent, and the light and breath codes.

#include <cstddef>
#include <cstdint>

#include "profiles/byte_image.h"

namespace qv {

class LightBlock : public ByteImage<27> {
 public:
  static constexpr std::size_t kSelectedLevel = 0;
  static constexpr std::size_t kLevels = 1;  // red, green, blue, DPI code per level
  static constexpr std::size_t kLevelSize = 4;
  static constexpr std::size_t kLightCode = 25;
  static constexpr std::size_t kBreathCode = 26;

  void Fill(std::uint8_t value) { Bytes().fill(value); }
};
static_assert(LightBlock::kSize == 27 && sizeof(LightBlock) == 27);
static_assert(LightBlock::kLevels + 6 * LightBlock::kLevelSize == LightBlock::kLightCode);

}  // namespace qv
