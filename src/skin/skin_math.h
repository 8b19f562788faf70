#pragma once
// The rounding the skins were drawn with: trunc(n * ratio + 0.5 + base), the ratio in single
// precision and the rest in double. Results beyond the int range saturate.

#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {

[[nodiscard]] inline int ScaledTrunc(std::int64_t n, float ratio, std::int64_t base) {
  const double v = std::trunc(static_cast<double>(n) * ratio + 0.5 + static_cast<double>(base));
  if (!(v > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

}  // namespace qv
