// libFuzzer target of the Hyprland readers: the bytes before the first NUL as the event
// socket's stream, the rest as the command socket's client list.
// Checks: an address read from an event reads the same again from an event that carries it,
// and is "0x" and lower-case hexadecimal digits; every client found is one of the list.
// Set QV_FUZZ_SEED_DIR to have messages as Hyprland sends them written there as seeds.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/linux/hyprland_ipc.h"
#include "support/fuzz_scratch.h"

namespace {

using namespace qv::linux_focus;

constexpr const char* kEvents =
    "workspace>>2\nfocusedmon>>DP-1,2\nactivewindow>>arena.exe,Arena\n"
    "activewindowv2>>55d1e3a0f2c0\nactivewindowv2>>,\nwindowtitle>>55d1e3a0f2c0\n";
constexpr const char* kClients =
    R"([{"address":"0x55d1e3a0f2c0","mapped":true,"hidden":false,"at":[0,0],"size":[1920,1080],)"
    R"("workspace":{"id":2,"name":"2"},"floating":false,"monitor":0,"class":"arena.exe",)"
    R"("title":"Arena","initialClass":"arena.exe","pid":4242,"xwayland":true,"pinned":false,)"
    R"("fullscreen":true,"grouped":[],"swallowing":"0x0","focusHistoryID":0},)"
    R"({"address":"0x55d1e3b10a40","class":"kitty","pid":1717,"xwayland":false}])";

bool WellFormed(const std::string& address) {
  if (address.size() < 3 || address.compare(0, 2, "0x") != 0) return false;
  for (std::size_t i = 2; i < address.size(); ++i) {
    const char c = address[i];
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0 ||
        std::isupper(static_cast<unsigned char>(c)) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("QV_FUZZ_SEED_DIR")) {
    qv::test::WriteFuzzFile(std::filesystem::path(dir) / "events-and-clients",
                            std::string(kEvents) + '\0' + kClients);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = qv::test::AsText(data, size);
  const std::string_view events = qv::test::TakePart(rest);
  const std::string_view clients = rest;
  LineReader lines;
  lines.Feed(events.substr(0, events.size() / 2));
  lines.Feed(events.substr(events.size() / 2));
  while (const auto line = lines.Next()) {
    if (line->size() > kMaxEventLine) std::abort();
    const auto address = ActiveWindowAddress(*line);
    if (!address || address->empty()) continue;
    if (!WellFormed(*address)) std::abort();
    if (ActiveWindowAddress("activewindowv2>>" + *address) != address) std::abort();
    const auto window = ClientByAddress(clients, *address);
    if (window && window->pid < 0) std::abort();
    if (window && clients.find(window->windowClass) == std::string_view::npos &&
        clients.find('\\') == std::string_view::npos) {
      std::abort();  // a class that is not in the list, where no escape could have made it
    }
  }
  return 0;
}
