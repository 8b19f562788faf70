/*
 * Packs instance messages, requests and replies into the little-endian layout and reads them back.
 * MessageLength judges from the bytes gathered so far how many the message needs; ReadMessage
 * grows its buffer to that size until the two agree, then DecodeAny splits it. Replies are read in
 * two steps: the six-byte header, then the text it announces.
 */
#include "platform/instance_wire.h"

#include <algorithm>

namespace qv::instance_wire {
namespace {

// Writes the low `count` bytes of value, least significant first; 0x0102 with count 2 gives 02 01.
void PutLe(std::uint8_t* out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// The inverse of PutLe; count is at most 4, so the shifts stay inside the 32-bit value.
std::uint32_t GetLe(const std::uint8_t* in, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace

std::array<std::uint8_t, kMessageSize> EncodeMessage(int number, InstanceTags tags) {
  std::array<std::uint8_t, kMessageSize> wire{};
  PutLe(&wire[0], static_cast<std::uint32_t>(number), 4);
  PutLe(&wire[4], tags.tag16, 2);
  PutLe(&wire[6], tags.tag32, 4);
  return wire;
}

std::array<std::uint8_t, kRequestSize> EncodeRequest(const InstanceMessage& m) {
  std::array<std::uint8_t, kRequestSize> wire{};
  const auto header = EncodeMessage(m.number, m.tags);
  std::copy(header.begin(), header.end(), wire.begin());
  // The int goes out through uint32, which wraps modulo 2^32, so -1 becomes FF FF FF FF and
  // DecodeArgument returns -1 again.
  PutLe(&wire[kMessageSize], static_cast<std::uint32_t>(m.argument), 4);
  return wire;
}

InstanceMessage DecodeMessage(std::span<const std::uint8_t, kMessageSize> wire) {
  return InstanceMessage{
      .number = static_cast<int>(GetLe(&wire[0], 4)),
      .tags = {.tag16 = static_cast<std::uint16_t>(GetLe(&wire[4], 2)),
               .tag32 = GetLe(&wire[6], 4)},
  };
}

int DecodeArgument(std::span<const std::uint8_t, kArgumentSize> wire) {
  return static_cast<int>(GetLe(wire.data(), 4));
}

std::optional<std::vector<std::uint8_t>> EncodeAny(const InstanceMessage& m) {
  if (!IsRequest(m.number)) {
    const auto wire = EncodeMessage(m.number, m.tags);
    return std::vector<std::uint8_t>(wire.begin(), wire.end());
  }
  const auto request = EncodeRequest(m);
  std::vector<std::uint8_t> wire(request.begin(), request.end());
  if (!CarriesPath(m.number)) return wire;
  // Refused here because MessageLength refuses the same lengths on the receiving side.
  if (m.path.empty() || m.path.size() > kMaxPathSize) return std::nullopt;
  // For "/a/b" the wire grows from 14 to 20 bytes: the length 04 00 at bytes 14 and 15, the path
  // from byte 16 on.
  wire.resize(kPathRequestHeaderSize + m.path.size());
  PutLe(&wire[kRequestSize], static_cast<std::uint32_t>(m.path.size()), 2);
  std::copy(m.path.begin(), m.path.end(), wire.begin() + kPathRequestHeaderSize);
  return wire;
}

std::optional<std::size_t> MessageLength(std::span<const std::uint8_t> received) {
  // Too few bytes to read the number yet, so first ask for the header itself.
  if (received.size() < kMessageSize) return kMessageSize;
  const int number = static_cast<int>(GetLe(&received[0], 4));
  if (!IsRequest(number)) return kMessageSize;
  if (!CarriesPath(number)) return kRequestSize;
  if (received.size() < kPathRequestHeaderSize) return kPathRequestHeaderSize;
  const std::size_t length = GetLe(&received[kRequestSize], 2);
  // A zero length is refused as well, matching EncodeAny, which never sends an empty path.
  if (length == 0 || length > kMaxPathSize) return std::nullopt;
  return kPathRequestHeaderSize + length;
}

InstanceMessage DecodeAny(std::span<const std::uint8_t> wire) {
  InstanceMessage m = DecodeMessage(wire.first<kMessageSize>());
  if (!IsRequest(m.number)) return m;
  m.argument = DecodeArgument(wire.subspan<kMessageSize, kArgumentSize>());
  if (CarriesPath(m.number)) {
    const auto path = wire.subspan(kPathRequestHeaderSize);
    m.path.assign(path.begin(), path.end());
  }
  return m;
}

std::vector<std::uint8_t> EncodeReply(const InstanceReply& reply) {
  // Cut to kMaxReplyText so the header never announces a length that ReplyTextLength would refuse.
  const std::size_t length = std::min(reply.text.size(), kMaxReplyText);
  std::vector<std::uint8_t> wire(kReplyHeaderSize + length);
  PutLe(&wire[0], static_cast<std::uint32_t>(reply.status), 4);
  PutLe(&wire[4], static_cast<std::uint32_t>(length), 2);
  std::copy_n(reply.text.begin(), length, wire.begin() + kReplyHeaderSize);
  return wire;
}

std::optional<std::size_t> ReplyTextLength(std::span<const std::uint8_t, kReplyHeaderSize> header) {
  const std::size_t length = GetLe(&header[4], 2);
  if (length > kMaxReplyText) return std::nullopt;
  return length;
}

InstanceReply DecodeReply(std::span<const std::uint8_t, kReplyHeaderSize> header,
                          std::span<const std::uint8_t> text) {
  return InstanceReply{.status = static_cast<int>(GetLe(&header[0], 4)),
                       .text = std::string(text.begin(), text.end())};
}

std::optional<InstanceMessage> ReadMessage(const ReadExactly& read) {
  std::vector<std::uint8_t> wire;
  for (;;) {
    const auto length = MessageLength(wire);
    if (!length) return std::nullopt;
    // Stops once the buffer already holds every byte the message needs; an import takes three
    // reads, of 10, 6 and the path's length.
    if (*length == wire.size()) return DecodeAny(wire);
    const std::size_t had = wire.size();
    wire.resize(*length);
    // Reads into the new tail only; the bytes already gathered stay in place.
    if (!read(std::span(wire).subspan(had))) return std::nullopt;
  }
}

std::optional<InstanceReply> ReadReply(const ReadExactly& read) {
  std::array<std::uint8_t, kReplyHeaderSize> header{};
  if (!read(header)) return std::nullopt;
  const auto length = ReplyTextLength(header);
  if (!length) return std::nullopt;
  std::vector<std::uint8_t> text(*length);
  if (*length > 0 && !read(text)) return std::nullopt;
  return DecodeReply(header, text);
}

}  // namespace qv::instance_wire
