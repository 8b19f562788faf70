#include "platform/linux/hyprland_focus_source.h"

#include <unistd.h>

#include <filesystem>

#include "platform/linux/hyprland_ipc.h"
#include "platform/linux/socket_focus_source.h"

namespace qv::linux_focus {
namespace {

// The client list is small; a reply beyond this is cut and then does not parse.
constexpr std::size_t kMaxClientsReply = 16u << 20;

class HyprlandFocusSource final : public SocketFocusSource {
 public:
  HyprlandFocusSource(EventLoop& loop, std::string commandSocket)
      : SocketFocusSource(loop, "hyprland"), commandSocket_(std::move(commandSocket)) {}
  ~HyprlandFocusSource() override { StopWatching(); }
  HyprlandFocusSource(const HyprlandFocusSource&) = delete;
  HyprlandFocusSource& operator=(const HyprlandFocusSource&) = delete;

  [[nodiscard]] bool Start(UniqueFd events) {
    return Watch(std::move(events), [this](std::string_view bytes) { return Read(bytes); });
  }

 private:
  bool Read(std::string_view bytes) {
    lines_.Feed(bytes);
    while (const auto line = lines_.Next()) {
      const auto address = ActiveWindowAddress(*line);
      if (!address) continue;
      // No window in front (an empty workspace) is a program no game path names, as on X11:
      // the home profile comes back.
      if (address->empty()) {
        Report(0, {});
        continue;
      }
      // Each question is a connection of its own, answered and closed by Hyprland.
      const auto window = ClientByAddress(AskClients(), *address);
      if (window) Report(window->pid, window->windowClass);
    }
    return true;
  }

  [[nodiscard]] std::string AskClients() const {
    const UniqueFd socket = ConnectUnixSocket(commandSocket_);
    if (!socket.Valid() || !WriteAll(socket.Get(), kClientsRequest)) return {};
    std::string reply;
    char buffer[65536];
    for (;;) {
      const ssize_t n = RetryOnEintr([&] { return ::read(socket.Get(), buffer, sizeof buffer); });
      if (n <= 0 || reply.size() > kMaxClientsReply) break;
      reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
  }

  std::string commandSocket_;
  LineReader lines_;  // the watch thread's own
};

}  // namespace

std::string HyprlandSocketFolder(const std::string& runtimeFolder, const std::string& instance) {
  const std::string current = runtimeFolder + "/hypr/" + instance;
  std::error_code ec;
  if (!runtimeFolder.empty() && std::filesystem::exists(current + "/.socket2.sock", ec)) {
    return current;
  }
  return "/tmp/hypr/" + instance;
}

std::unique_ptr<FocusSource> CreateHyprlandFocusSource(EventLoop& loop,
                                                       const std::string& socketFolder) {
  UniqueFd events = ConnectUnixSocket(socketFolder + "/.socket2.sock");
  if (!events.Valid()) return nullptr;
  auto source = std::make_unique<HyprlandFocusSource>(loop, socketFolder + "/.socket.sock");
  if (!source->Start(std::move(events))) return nullptr;
  return source;
}

}  // namespace qv::linux_focus
