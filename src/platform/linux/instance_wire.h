#pragma once
// The bytes on the instance socket, shared by the application's end and the command-line
// tool's. A message is number (4), tag16 (2), tag32 (4), little-endian; a request adds its
// argument (4) and is answered with status (4), text length (2) and the text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/instance_channel.h"

namespace qv::instance_wire {

inline constexpr std::size_t kMessageSize = 10;
inline constexpr std::size_t kArgumentSize = 4;
inline constexpr std::size_t kRequestSize = kMessageSize + kArgumentSize;
inline constexpr std::size_t kReplyHeaderSize = 6;
inline constexpr std::size_t kMaxReplyText = 1000;

// Whether a message of this number carries an argument and wants an answer.
[[nodiscard]] constexpr bool IsRequest(int number) {
  return number == kInstanceRequestApply || number == kInstanceRequestFollow ||
         number == kInstanceRequestStatus;
}

[[nodiscard]] std::array<std::uint8_t, kMessageSize> EncodeMessage(int number, InstanceTags tags);
[[nodiscard]] std::array<std::uint8_t, kRequestSize> EncodeRequest(const InstanceMessage& m);
// The header's fields; a request's argument is read separately.
[[nodiscard]] InstanceMessage DecodeMessage(std::span<const std::uint8_t, kMessageSize> wire);
[[nodiscard]] int DecodeArgument(std::span<const std::uint8_t, kArgumentSize> wire);

// Text beyond kMaxReplyText is cut.
[[nodiscard]] std::vector<std::uint8_t> EncodeReply(const InstanceReply& reply);
// The text length a reply header announces, or none for a header that cannot be one.
[[nodiscard]] std::optional<std::size_t> ReplyTextLength(
    std::span<const std::uint8_t, kReplyHeaderSize> header);
[[nodiscard]] InstanceReply DecodeReply(std::span<const std::uint8_t, kReplyHeaderSize> header,
                                        std::span<const std::uint8_t> text);

}  // namespace qv::instance_wire
