/*
 * Stores a mask's computed window region in a small binary file and reads it back only while the
 * file's stamp matches the mask as it is now. CachedMaskRegion takes the current stamp with
 * StampOf and tries DecodeShapeCache on the existing cache file. Failing that, it computes the
 * region with MaskRegion and writes the bytes from EncodeShapeCache through ReplaceFileContent.
 * Encoding and decoding share the fixed offsets and the little-endian helpers below. The trailing
 * FNV-1a checksum covers every byte before it, so a torn or altered file decodes to none.
 */
#include "skin/shape_cache.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/file_replace.h"
#include "skin/skin_image.h"

namespace qv {
namespace {

// The file, little-endian throughout:
//   0  magic "QVSHAPE1"          8  mask size (u64)      16 mask time (i64)
//   24 key colour (u32)          28 path length n (u32)  32 path (n bytes)
//   32+n bounds (4 x i32)        48+n rectangle count c (u32)
//   52+n c rectangles (4 x i32 each)
//   52+n+16c checksum (u32, FNV-1a of everything before it)
constexpr std::string_view kMagic = "QVSHAPE1";
constexpr std::size_t kSizeAt = 8;
constexpr std::size_t kTimeAt = 16;
constexpr std::size_t kKeyAt = 24;
constexpr std::size_t kPathLengthAt = 28;
constexpr std::size_t kPathAt = 32;
constexpr std::size_t kRectBytes = 16;
constexpr std::size_t kChecksumBytes = 4;
// The size field starts right after the magic, so the magic's length fixes every later offset.
static_assert(kMagic.size() == kSizeAt);

void PutLe(std::string& out, std::uint64_t value, int bytes) {
  // Writes the lowest `bytes` bytes of value, lowest first; any higher bits are dropped.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must already have checked that the bytes at `at` lie inside `in`. The cast through
// uint8_t keeps a signed char from spreading its sign into the higher bits.
std::uint64_t GetLe(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint64_t{static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)])}
             << (8 * i);
  }
  return value;
}

std::int32_t GetInt32(std::string_view in, std::size_t at) {
  // Reinterprets the four bytes as two's complement, so negative coordinates written by PutRect
  // come back unchanged: 0xFFFFFFFF gives -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLe(in, at, 4)));
}

void PutRect(std::string& out, const PixelRect& r) {
  for (int v : {r.left, r.top, r.right, r.bottom}) PutLe(out, static_cast<std::uint32_t>(v), 4);
}

PixelRect GetRect(std::string_view in, std::size_t at) {
  return {GetInt32(in, at), GetInt32(in, at + 4), GetInt32(in, at + 8), GetInt32(in, at + 12)};
}

std::uint32_t Checksum(std::string_view bytes) {
  // The 32-bit FNV-1a offset basis; the multiplier below is its prime.
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read that fails partway yields none. Reaching the end of the file sets eof and fail but not
  // bad, so a whole read still returns its bytes.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<MaskStamp> StampOf(const std::filesystem::path& mask, Colour key) {
  std::error_code error;
  // The error_code overloads make a missing or unreadable mask give none instead of throwing.
  const auto size = std::filesystem::file_size(mask, error);
  if (error) return std::nullopt;
  const auto modified = std::filesystem::last_write_time(mask, error);
  if (error) return std::nullopt;
  // Only the low 24 bits of the key colour are kept, so keys that differ only in the top byte give
  // equal stamps.
  return MaskStamp{.maskPath = mask.string(),
                   .size = size,
                   .modified = static_cast<std::int64_t>(modified.time_since_epoch().count()),
                   .keyColour = key & 0xFFFFFFu};
}

std::string EncodeShapeCache(const MaskStamp& stamp, const WindowRegion& region) {
  std::string out(kMagic);
  PutLe(out, stamp.size, 8);
  PutLe(out, static_cast<std::uint64_t>(stamp.modified), 8);
  PutLe(out, stamp.keyColour, 4);
  PutLe(out, stamp.maskPath.size(), 4);
  out += stamp.maskPath;
  PutRect(out, region.bounds);
  PutLe(out, region.rects.size(), 4);
  for (const PixelRect& r : region.rects) PutRect(out, r);
  PutLe(out, Checksum(out), 4);
  return out;
}

std::optional<WindowRegion> DecodeShapeCache(std::string_view bytes, const MaskStamp& stamp) {
  // The shortest accepted input is the header up to the path plus the checksum, 36 bytes. Anything
  // shorter, or with other magic, is rejected before any field is read.
  if (bytes.size() < kPathAt + kChecksumBytes || bytes.substr(0, kSizeAt) != kMagic) {
    return std::nullopt;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  // The checksum is checked before any stored length is trusted.
  if (GetLe(bytes, body.size(), 4) != Checksum(body)) return std::nullopt;
  const std::size_t pathLength = GetLe(body, kPathLengthAt, 4);
  // The path length is compared against the room left rather than added to kPathAt, so a huge
  // stored length cannot overflow. A 40-byte body leaves 8 bytes, so a length of 9 is rejected.
  if (pathLength > body.size() - kPathAt) return std::nullopt;
  const std::size_t boundsAt = kPathAt + pathLength;
  const std::size_t countAt = boundsAt + kRectBytes;
  const std::size_t rectsAt = countAt + 4;
  // The bounds and the count must both lie inside the body before they are read.
  if (body.size() < rectsAt) return std::nullopt;
  const MaskStamp cached{.maskPath = std::string(body.substr(kPathAt, pathLength)),
                         .size = GetLe(body, kSizeAt, 8),
                         .modified = static_cast<std::int64_t>(GetLe(body, kTimeAt, 8)),
                         .keyColour = static_cast<Colour>(GetLe(body, kKeyAt, 4))};
  // The path, size, time and key must all equal the current stamp, so a renamed, touched or
  // recoloured mask discards the cache.
  if (!(cached == stamp)) return std::nullopt;
  const std::size_t count = GetLe(body, countAt, 4);
  // The bytes left must hold exactly `count` rectangles. With rectsAt 52 and a body of 84, the 32
  // bytes left allow only a count of 2. Dividing instead of multiplying count by 16 cannot
  // overflow.
  if ((body.size() - rectsAt) / kRectBytes != count || (body.size() - rectsAt) % kRectBytes != 0) {
    return std::nullopt;
  }
  WindowRegion region;
  region.bounds = GetRect(body, boundsAt);
  region.rects.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    region.rects.push_back(GetRect(body, rectsAt + i * kRectBytes));
  }
  return region;
}

std::filesystem::path ShapeCacheFile(const std::filesystem::path& cacheFolder,
                                     const std::filesystem::path& mask) {
  // Only the mask's file name is used here, so masks with the same name in different folders map
  // to one file. Because the stored path differs, each just rewrites it.
  return cacheFolder / (mask.filename().string() + ".shape");
}

std::optional<WindowRegion> CachedMaskRegion(const std::filesystem::path& mask, Colour keyColour,
                                             const std::filesystem::path& cacheFolder) {
  const auto stamp = StampOf(mask, keyColour);
  // Without a stamp the region is computed and nothing is cached.
  if (!stamp) return MaskRegion(mask, keyColour);
  const std::filesystem::path file = ShapeCacheFile(cacheFolder, mask);
  if (const auto bytes = ReadWhole(file)) {
    if (auto region = DecodeShapeCache(*bytes, *stamp)) return region;
  }
  auto region = MaskRegion(mask, keyColour);
  // A mask that yields no region writes nothing.
  if (!region) return region;
  std::error_code error;
  std::filesystem::create_directories(cacheFolder, error);
  // Not written: the next start scans the mask again, which is all the cache saves.
  if (!error) (void)ReplaceFileContent(file, EncodeShapeCache(*stamp, *region));
  return region;
}

}  // namespace qv
