#pragma once
// The sway/i3 IPC protocol as far as following the focus needs it: framing ("i3-ipc", payload
// length and message type in the machine's byte order), the subscription to window events,
// and the focused window of an event or of the whole tree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::linux_focus {

inline constexpr std::string_view kIpcMagic = "i3-ipc";
inline constexpr std::size_t kIpcHeaderSize = 14;
inline constexpr std::uint32_t kIpcSubscribe = 2;
inline constexpr std::uint32_t kIpcGetTree = 4;
inline constexpr std::uint32_t kIpcWindowEvent = 0x80000003;
// A tree of many windows is a few hundred kilobytes; anything far beyond is no message of
// the compositor's.
inline constexpr std::uint32_t kIpcMaxPayload = 16u << 20;

struct IpcMessage {
  std::uint32_t type = 0;
  std::string payload;
  friend bool operator==(const IpcMessage&, const IpcMessage&) = default;
};

[[nodiscard]] std::string EncodeIpcMessage(const IpcMessage& message);

// Collects bytes as they come from the socket and hands out whole messages.
class IpcFrameReader {
 public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole message; none until one is complete, and none for good once the stream is
  // broken (a wrong magic or an oversized length).
  [[nodiscard]] std::optional<IpcMessage> Next();
  [[nodiscard]] bool Broken() const { return broken_; }

 private:
  std::string buffer_;
  bool broken_ = false;
};

// The window a compositor names: the client's process (0 when it gives none, as i3 does) and
// its class (sway's app_id for a Wayland window, WM_CLASS's class for an X11 one).
struct CompositorWindow {
  int pid = 0;
  std::string windowClass;
  friend bool operator==(const CompositorWindow&, const CompositorWindow&) = default;
};

// A window event whose change is "focus": its container. None for other changes and for
// anything that is not such an event.
[[nodiscard]] std::optional<CompositorWindow> FocusFromWindowEvent(std::string_view payload);
// The focused window of a GET_TREE reply; none when no window has the focus.
[[nodiscard]] std::optional<CompositorWindow> FocusedInTree(std::string_view payload);

}  // namespace qv::linux_focus
