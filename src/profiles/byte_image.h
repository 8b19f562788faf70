#pragma once
// A fixed-size little-endian byte image with typed accessors at explicit offsets. Reads outside
// the image give 0 and writes outside it are dropped, so a value taken from a file can never
// move an access past the end.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

template <std::size_t N>
class ByteImage {
 public:
  static constexpr std::size_t kSize = N;

  [[nodiscard]] std::array<std::uint8_t, N>& Bytes() { return bytes_; }
  [[nodiscard]] const std::array<std::uint8_t, N>& Bytes() const { return bytes_; }

  [[nodiscard]] std::uint8_t U8(std::size_t offset) const {
    return Fits(offset, 1) ? bytes_[offset] : 0;
  }
  [[nodiscard]] std::uint16_t U16(std::size_t offset) const {
    if (!Fits(offset, 2)) return 0;
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  [[nodiscard]] std::uint32_t U32(std::size_t offset) const {
    if (!Fits(offset, 4)) return 0;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(bytes_[offset + i]) << (8 * i);
    return v;
  }
  [[nodiscard]] std::int32_t I32(std::size_t offset) const {
    return static_cast<std::int32_t>(U32(offset));
  }

  void SetU8(std::size_t offset, std::uint8_t v) {
    if (Fits(offset, 1)) bytes_[offset] = v;
  }
  void SetU16(std::size_t offset, std::uint16_t v) {
    if (!Fits(offset, 2)) return;
    bytes_[offset] = static_cast<std::uint8_t>(v & 0xFF);
    bytes_[offset + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void SetU32(std::size_t offset, std::uint32_t v) {
    if (!Fits(offset, 4)) return;
    for (std::size_t i = 0; i < 4; ++i)
      bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void SetI32(std::size_t offset, std::int32_t v) { SetU32(offset, static_cast<std::uint32_t>(v)); }

  // Copies a smaller image into this one at an offset (nothing when it would not fit).
  template <std::size_t M>
  void Put(std::size_t offset, const ByteImage<M>& part) {
    if (!Fits(offset, M)) return;
    for (std::size_t i = 0; i < M; ++i) bytes_[offset + i] = part.Bytes()[i];
  }
  // The image of M bytes at an offset (all zero when it would not fit).
  template <typename Part>
  [[nodiscard]] Part Take(std::size_t offset) const {
    Part part;
    if (!Fits(offset, Part::kSize)) return part;
    for (std::size_t i = 0; i < Part::kSize; ++i) part.Bytes()[i] = bytes_[offset + i];
    return part;
  }

  bool operator==(const ByteImage&) const = default;

 private:
  [[nodiscard]] static constexpr bool Fits(std::size_t offset, std::size_t width) {
    return width <= N && offset <= N - width;
  }

  std::array<std::uint8_t, N> bytes_{};
};

}  // namespace qv
