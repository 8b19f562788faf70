/*
 * Turns sway/i3 IPC traffic into focus reports. EncodeIpcMessage frames an outgoing request, and
 * IpcFrameReader cuts the incoming byte stream into whole messages. The two parsers then take the
 * focused window from a window event's payload or from a GET_TREE reply. Both parsers describe a
 * container through WindowOf: its pid when positive, and sway's app_id, else the X11 class under
 * window_properties.
 */
#include "platform/linux/sway_ipc.h"

#include <cstring>
#include <vector>

#include "platform/linux/json_value.h"

namespace qv::linux_focus {
namespace {

// memcpy rather than a pointer cast, because header fields sit at unaligned offsets in the buffer;
// the value keeps the machine's byte order, as the protocol sends it.
std::uint32_t Native32(const char* bytes) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

CompositorWindow WindowOf(const JsonValue& container) {
  CompositorWindow window;
  // A missing, zero or negative pid leaves pid at 0, which is the same result as i3 giving none.
  if (const auto pid = container.IntMember("pid"); pid && *pid > 0) window.pid = *pid;
  window.windowClass = container.StringMember("app_id");
  if (window.windowClass.empty()) {
    if (const JsonValue* properties = container.Member("window_properties")) {
      window.windowClass = properties->StringMember("class");
    }
  }
  return window;
}

// The tree's focused node is a leaf that says "focused": true; workspaces and outputs can be
// focused too when they are empty, and then no window has the focus.
std::optional<CompositorWindow> FocusedLeaf(const JsonValue& root) {
  // Depth-first walk with an explicit stack, so a deeply nested tree cannot exhaust the call
  // stack.
  std::vector<const JsonValue*> pending{&root};
  while (!pending.empty()) {
    const JsonValue* node = pending.back();
    pending.pop_back();
    const JsonValue* focused = node->Member("focused");
    const std::string type = node->StringMember("type");
    // The first focused node found decides the result. If it is a workspace or an output rather
    // than a container, the search ends with no window instead of looking beneath it.
    if (focused != nullptr && focused->Bool() == true) {
      if (type == "con" || type == "floating_con") return WindowOf(*node);
      return std::nullopt;
    }
    // Floating windows hang under floating_nodes rather than nodes, so both lists are searched.
    for (const char* list : {"nodes", "floating_nodes"}) {
      const JsonValue* children = node->Member(list);
      if (const JsonValue::Array* items = children != nullptr ? children->AsArray() : nullptr) {
        for (const JsonValue& child : *items) pending.push_back(&child);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string EncodeIpcMessage(const IpcMessage& message) {
  // Header layout is 6 magic bytes, a 4-byte length and a 4-byte type, which makes kIpcHeaderSize
  // 14. A 10-byte payload therefore yields a 24-byte frame.
  std::string bytes(kIpcMagic);
  const auto length = static_cast<std::uint32_t>(message.payload.size());
  bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
  bytes.append(reinterpret_cast<const char*>(&message.type), sizeof message.type);
  return bytes + message.payload;
}

std::optional<IpcMessage> IpcFrameReader::Next() {
  // With fewer than 14 bytes the length is not known yet, so nothing is returned until more is
  // fed.
  if (broken_ || buffer_.size() < kIpcHeaderSize) return std::nullopt;
  const std::uint32_t length = Native32(buffer_.data() + kIpcMagic.size());
  // Magic and length are checked before waiting for the body, so a bad header cannot make the
  // reader buffer a huge payload. Once broken, the buffer is dropped and every later call returns
  // none.
  if (buffer_.compare(0, kIpcMagic.size(), kIpcMagic) != 0 || length > kIpcMaxPayload) {
    broken_ = true;
    buffer_.clear();
    return std::nullopt;
  }
  // The header is complete but the body is not: the buffer stays untouched, and the next call
  // re-reads the same header.
  if (buffer_.size() - kIpcHeaderSize < length) return std::nullopt;
  IpcMessage message{Native32(buffer_.data() + kIpcMagic.size() + 4),
                     buffer_.substr(kIpcHeaderSize, length)};
  // Only this frame is erased; bytes of the following message stay for the next call.
  buffer_.erase(0, kIpcHeaderSize + length);
  return message;
}

std::optional<CompositorWindow> FocusFromWindowEvent(std::string_view payload) {
  const auto event = ParseJson(payload);
  // Unparsable JSON and any change other than "focus" yield nothing.
  if (!event || event->StringMember("change") != "focus") return std::nullopt;
  const JsonValue* container = event->Member("container");
  if (container == nullptr || container->AsObject() == nullptr) return std::nullopt;
  return WindowOf(*container);
}

std::optional<CompositorWindow> FocusedInTree(std::string_view payload) {
  const auto tree = ParseJson(payload);
  if (!tree) return std::nullopt;
  return FocusedLeaf(*tree);
}

}  // namespace qv::linux_focus
