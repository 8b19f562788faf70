#pragma once
// Hyprland's two sockets as far as following the focus needs them: the event socket's lines
// ("activewindowv2>>ADDRESS") and the command socket's client list ("j/clients"), where the
// window's address finds its process and class.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/sway_ipc.h"

namespace qv::linux_focus {

// An event line is short; one far beyond this is no event of Hyprland's.
inline constexpr std::size_t kMaxEventLine = 64 * 1024;
inline constexpr std::string_view kClientsRequest = "j/clients";

// Collects bytes and hands out whole lines without their line break; an over-long line is
// dropped up to its end.
class LineReader {
 public:
  void Feed(std::string_view bytes);
  [[nodiscard]] std::optional<std::string> Next();

 private:
  std::string buffer_;
  bool skipping_ = false;
};

// The address an "activewindowv2" event names, as the client list writes it ("0x" and lower-
// case hexadecimal digits); an empty text when no window has the focus any more. None for
// other events and for a line that is no such event.
[[nodiscard]] std::optional<std::string> ActiveWindowAddress(std::string_view line);

// The client of that address in a "j/clients" reply.
[[nodiscard]] std::optional<CompositorWindow> ClientByAddress(std::string_view clientsJson,
                                                              std::string_view address);

}  // namespace qv::linux_focus
