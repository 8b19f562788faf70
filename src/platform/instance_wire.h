#pragma once
// The bytes between a second start or the command-line tool and the running application, the
// same on the Unix socket and on the Windows pipe. A message is number (4), tag16 (2), tag32 (4),
// little-endian; a request adds its argument (4) and is answered with status (4), text length (2)
// and the text. A request that names a file adds, after its argument, the path's length (2) and the
// path in UTF-8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/instance_channel.h"

namespace qv::instance_wire {

inline constexpr std::size_t kMessageSize = 10;
inline constexpr std::size_t kArgumentSize = 4;
inline constexpr std::size_t kRequestSize = kMessageSize + kArgumentSize;
inline constexpr std::size_t kPathLengthSize = 2;
inline constexpr std::size_t kPathRequestHeaderSize = kRequestSize + kPathLengthSize;
inline constexpr std::size_t kMaxPathSize = 4096;
inline constexpr std::size_t kReplyHeaderSize = 6;
inline constexpr std::size_t kMaxReplyText = 1000;

// Whether a message of this number carries an argument and wants an answer.
[[nodiscard]] constexpr bool IsRequest(int number) {
  return number == kInstanceRequestApply || number == kInstanceRequestFollow ||
         number == kInstanceRequestStatus || number == kInstanceRequestReset ||
         number == kInstanceRequestImport;
}
// Whether a request of this number names a file after its argument.
[[nodiscard]] constexpr bool CarriesPath(int number) {
  return number == kInstanceRequestImport;
}

[[nodiscard]] std::array<std::uint8_t, kMessageSize> EncodeMessage(int number, InstanceTags tags);
[[nodiscard]] std::array<std::uint8_t, kRequestSize> EncodeRequest(const InstanceMessage& m);
// The header's fields; a request's argument is read separately.
[[nodiscard]] InstanceMessage DecodeMessage(std::span<const std::uint8_t, kMessageSize> wire);
[[nodiscard]] int DecodeArgument(std::span<const std::uint8_t, kArgumentSize> wire);

// Any message whole: a plain message, a request, or a request with its path. None for a path
// that is empty or longer than kMaxPathSize, which no request may carry.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodeAny(const InstanceMessage& m);
// How many bytes the message that begins with `received` takes in all, judged from what has
// arrived: while the length is not known yet, the bytes up to where it is told. None for a
// path length no request may carry.
[[nodiscard]] std::optional<std::size_t> MessageLength(std::span<const std::uint8_t> received);
// A message of exactly MessageLength(wire) bytes.
[[nodiscard]] InstanceMessage DecodeAny(std::span<const std::uint8_t> wire);

// Text beyond kMaxReplyText is cut.
[[nodiscard]] std::vector<std::uint8_t> EncodeReply(const InstanceReply& reply);
// The text length a reply header announces, or none for a header that cannot be one.
[[nodiscard]] std::optional<std::size_t> ReplyTextLength(
    std::span<const std::uint8_t, kReplyHeaderSize> header);
[[nodiscard]] InstanceReply DecodeReply(std::span<const std::uint8_t, kReplyHeaderSize> header,
                                        std::span<const std::uint8_t> text);

// Reads exactly as many bytes as the span holds; false when they do not all come.
using ReadExactly = std::function<bool(std::span<std::uint8_t>)>;

// A whole message from a stream, each part read only once the bytes before it tell its length,
// so nothing after the message is taken. None when the stream ends early or announces a path
// no request may carry.
[[nodiscard]] std::optional<InstanceMessage> ReadMessage(const ReadExactly& read);
// A whole answer from a stream: its header, then the text it announces. None when the stream
// ends early or announces more text than any answer has.
[[nodiscard]] std::optional<InstanceReply> ReadReply(const ReadExactly& read);

}  // namespace qv::instance_wire
