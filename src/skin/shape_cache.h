#pragma once
// A window's shape kept in a file beside the settings, so that a start does not read and scan
// the whole mask bitmap again. The file names the mask it came from (its path, size and time
// of change) and the key colour; it is used only while all of them still match, and a file
// that does not read back whole is ignored and written anew.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"

namespace qv {

// What a cached shape is valid for.
struct MaskStamp {
  std::string maskPath;  // as given
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // the file clock's ticks
  Colour keyColour = 0;
  friend bool operator==(const MaskStamp&, const MaskStamp&) = default;
};

// The stamp of the mask file as it is now; none when it cannot be read.
[[nodiscard]] std::optional<MaskStamp> StampOf(const std::filesystem::path& mask, Colour key);

[[nodiscard]] std::string EncodeShapeCache(const MaskStamp& stamp, const WindowRegion& region);
// None unless the bytes are a whole cache file made for exactly `stamp`.
[[nodiscard]] std::optional<WindowRegion> DecodeShapeCache(std::string_view bytes,
                                                           const MaskStamp& stamp);

// The cache file of a mask in `cacheFolder`.
[[nodiscard]] std::filesystem::path ShapeCacheFile(const std::filesystem::path& cacheFolder,
                                                   const std::filesystem::path& mask);

// MaskRegion, read from the cache in `cacheFolder` when it matches the mask, else computed and
// written there for the next start. A cache that cannot be written only costs the next start
// the scan.
[[nodiscard]] std::optional<WindowRegion> CachedMaskRegion(
    const std::filesystem::path& mask, Colour keyColour, const std::filesystem::path& cacheFolder);

}  // namespace qv
