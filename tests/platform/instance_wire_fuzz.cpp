// libFuzzer target of the bytes to the running application, on the Unix socket and the Windows
// pipe alike: any bytes as what the application reads from a second copy or the command-line
// tool (an import with its path included), both as the socket reads them (as far as the bytes so
// far tell) and as the pipe does (a stream read part by part), and as the answer the tool reads
// back. Whatever decodes encodes back to the same bytes; both ways of reading agree and never
// read past the message; an answer's header announces no more text than the tool accepts, and
// any text sent is cut to that. Set
// QV_FUZZ_SEED_DIR to have the messages and answers the program sends written there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/instance_wire.h"
#include "profiles/profile_record.h"
#include "shell/startup.h"
#include "support/fuzz_scratch.h"

namespace {

namespace wire = qv::instance_wire;
using Bytes = std::span<const std::uint8_t>;

void Check(bool promise) {
  if (!promise) std::abort();
}

// Reads `bytes` as a stream: exactly the pieces asked for, while there are enough.
struct StreamOf {
  Bytes bytes;
  std::size_t at = 0;
  wire::ReadExactly Reader() {
    return [this](std::span<std::uint8_t> out) {
      if (bytes.size() - at < out.size()) return false;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), out.size(), out.begin());
      at += out.size();
      return true;
    };
  }
};

bool SameMessage(const qv::InstanceMessage& a, const qv::InstanceMessage& b) {
  return a.number == b.number && a.tags == b.tags && a.argument == b.argument && a.path == b.path;
}

template <typename Wire>
bool Same(const Wire& encoded, Bytes received) {
  return std::equal(encoded.begin(), encoded.end(), received.begin(), received.end());
}

void WriteSeed(const std::filesystem::path& dir, const std::string& name, Bytes bytes) {
  qv::test::WriteFuzzFile(dir / name, qv::test::AsText(bytes.data(), bytes.size()));
}

void WriteSeeds(const std::filesystem::path& dir) {
  const qv::InstanceTags tags = qv::kInstanceTags;
  WriteSeed(dir, "close", wire::EncodeMessage(qv::kInstanceMessageClose, tags));
  WriteSeed(dir, "show", wire::EncodeMessage(qv::kInstanceMessageShow, tags));
  for (int slot = 0; slot < qv::kProfileCount; ++slot) {
    WriteSeed(
        dir, "apply" + std::to_string(slot),
        wire::EncodeRequest({.number = qv::kInstanceRequestApply, .tags = tags, .argument = slot}));
  }
  WriteSeed(
      dir, "reset",
      wire::EncodeRequest({.number = qv::kInstanceRequestReset, .tags = tags, .argument = 2}));
  const auto import = wire::EncodeAny({.number = qv::kInstanceRequestImport,
                                       .tags = tags,
                                       .argument = 2,
                                       .path = "/home/user/profiles/mine.pro"});
  if (import) WriteSeed(dir, "import", *import);
  const qv::InstanceReply replies[] = {
      {0, "Profile 2 is the active profile; the mouse took it"},
      {qv::kInstanceReplyBusy, "Profile 2 was not applied: qv217r-config is writing a profile"},
      {2, "there is no profile 6"},
      {1, "the running qv217r-config takes no requests"},
      {1, ""},
      {1, std::string(wire::kMaxReplyText + 20, 'x')},
  };
  int n = 0;
  for (const qv::InstanceReply& reply : replies) {
    WriteSeed(dir, "reply" + std::to_string(n++), wire::EncodeReply(reply));
  }
}

// As the application reads it: each part as far as the bytes so far tell, never past the
// message, which then encodes back to the same bytes.
void CheckMessage(Bytes bytes) {
  StreamOf stream{.bytes = bytes};
  const auto streamed = wire::ReadMessage(stream.Reader());
  Check(stream.at <= bytes.size());
  std::size_t received = 0;
  for (;;) {
    const auto length = wire::MessageLength(bytes.first(received));
    if (!length) {
      Check(!streamed);
      return;
    }
    Check(*length >= received);
    if (*length == received) break;
    if (*length > bytes.size()) {
      Check(!streamed);
      return;
    }
    received = *length;
  }
  const qv::InstanceMessage message = wire::DecodeAny(bytes.first(received));
  Check(streamed.has_value() && stream.at == received && SameMessage(*streamed, message));
  const auto encoded = wire::EncodeAny(message);
  Check(encoded.has_value() && Same(*encoded, bytes.first(received)));
}

// As the tool reads an answer: the header, then as much text as it announces.
void CheckReply(Bytes bytes) {
  StreamOf stream{.bytes = bytes};
  const auto streamed = wire::ReadReply(stream.Reader());
  if (bytes.size() < wire::kReplyHeaderSize) {
    Check(!streamed);
    return;
  }
  const auto header = bytes.first<wire::kReplyHeaderSize>();
  const std::size_t announced = bytes[4] | (std::size_t{bytes[5]} << 8);
  const auto length = wire::ReplyTextLength(header);
  Check(length == (announced <= wire::kMaxReplyText ? std::optional(announced) : std::nullopt));
  if (!length || bytes.size() < wire::kReplyHeaderSize + *length) {
    Check(!streamed);
    return;
  }
  const qv::InstanceReply reply =
      wire::DecodeReply(header, bytes.subspan(wire::kReplyHeaderSize, *length));
  Check(streamed.has_value() && stream.at == wire::kReplyHeaderSize + *length &&
        streamed->status == reply.status && streamed->text == reply.text);
  Check(Same(wire::EncodeReply(reply), bytes.first(wire::kReplyHeaderSize + *length)));
}

// Any text as an answer: the tool reads back its status and as much of it as fits.
void CheckAnswerText(std::string_view text) {
  const qv::InstanceReply sent{.status = -static_cast<int>(text.size()), .text = std::string(text)};
  const auto encoded = wire::EncodeReply(sent);
  const Bytes bytes(encoded);
  const std::size_t kept = std::min(text.size(), wire::kMaxReplyText);
  Check(encoded.size() == wire::kReplyHeaderSize + kept);
  const auto header = bytes.first<wire::kReplyHeaderSize>();
  Check(wire::ReplyTextLength(header) == kept);
  const qv::InstanceReply read = wire::DecodeReply(header, bytes.subspan(wire::kReplyHeaderSize));
  Check(read.status == sent.status && read.text == text.substr(0, kept));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("QV_FUZZ_SEED_DIR")) WriteSeeds(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, size);
  CheckMessage(bytes);
  CheckReply(bytes);
  CheckAnswerText(qv::test::AsText(data, size));
  return 0;
}
