/*
 * Watches sway's IPC socket for window focus changes. Start sends a subscription to window events
 * and a request for the window tree before the watch thread begins. Read then decodes framed
 * messages and reports the focused window from both the tree reply and each window event.
 * CreateSwayFocusSource returns null when the socket cannot be reached or either request cannot be
 * written.
 */
#include "platform/linux/sway_focus_source.h"

#include "platform/linux/socket_focus_source.h"
#include "platform/linux/sway_ipc.h"

namespace qv::linux_focus {

namespace {

class SwayFocusSource final : public SocketFocusSource {
 public:
  explicit SwayFocusSource(EventLoop& loop) : SocketFocusSource(loop, "sway") {}
  // Stopping here runs before reader_, which the watch thread's Read uses, is destroyed.
  ~SwayFocusSource() override { StopWatching(); }
  SwayFocusSource(const SwayFocusSource&) = delete;
  SwayFocusSource& operator=(const SwayFocusSource&) = delete;

  // Both writes finish before Watch starts the thread, so nothing reads the socket yet.
  // Subscribing before asking for the tree means a change in between still arrives as an event.
  [[nodiscard]] bool Start(UniqueFd socket) {
    // The tree tells which window has the focus now; the events tell every later change.
    if (!WriteAll(socket.Get(), EncodeIpcMessage({kIpcSubscribe, R"(["window"])"})) ||
        !WriteAll(socket.Get(), EncodeIpcMessage({kIpcGetTree, ""}))) {
      return false;
    }
    return Watch(std::move(socket), [this](std::string_view bytes) { return Read(bytes); });
  }

 private:
  // Each chunk is fed in and every complete message is drained; a partial frame stays in reader_
  // until the next chunk. Messages of other types, such as the reply to the subscription, are
  // skipped.
  bool Read(std::string_view bytes) {
    reader_.Feed(bytes);
    while (const auto message = reader_.Next()) {
      std::optional<CompositorWindow> window;
      if (message->type == kIpcWindowEvent) window = FocusFromWindowEvent(message->payload);
      if (message->type == kIpcGetTree) window = FocusedInTree(message->payload);
      // Report drops repeats, so a tree reply and an event naming the same window give one report.
      if (window) Report(window->pid, window->windowClass);
    }
    // A broken frame stream returns false, which ends the watch thread.
    return !reader_.Broken();
  }

  IpcFrameReader reader_;  // the watch thread's own
};

}  // namespace

std::unique_ptr<FocusSource> CreateSwayFocusSource(EventLoop& loop, const std::string& socketPath) {
  UniqueFd socket = ConnectUnixSocket(socketPath);
  // Nobody listening at socketPath gives no source at all.
  if (!socket.Valid()) return nullptr;
  auto source = std::make_unique<SwayFocusSource>(loop);
  if (!source->Start(std::move(socket))) return nullptr;
  return source;
}

}  // namespace qv::linux_focus
