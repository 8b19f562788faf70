// libFuzzer target of the Hyprland readers: the bytes before the first NUL as the event
// socket's stream, the rest as the command socket's client list.
// Checks: an address read from an event reads the same again from an event that carries it,
// and is "0x" and lower-case hexadecimal digits; the client found is exactly the first of the
// list with that address (its pid, 0 when none is given, and its class), and none is found only
// where the list has no such client.
// Set QV_FUZZ_SEED_DIR to have messages as Hyprland sends them written there as seeds.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/hyprland_ipc.h"
#include "platform/linux/json_value.h"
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

// Hyprland's addresses compare without "0x" and regardless of case.
std::string Lower(std::string_view address) {
  if (address.size() >= 2 && address[0] == '0' && (address[1] == 'x' || address[1] == 'X')) {
    address.remove_prefix(2);
  }
  std::string lower;
  for (const char c : address)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The first client of the list with `address`, read straight from the parsed list.
std::optional<CompositorWindow> FirstWithAddress(std::string_view clients,
                                                 const std::string& address) {
  const auto list = ParseJson(clients);
  const JsonValue::Array* items = list ? list->AsArray() : nullptr;
  if (items == nullptr) return std::nullopt;
  for (const JsonValue& client : *items) {
    if (Lower(client.StringMember("address")) != Lower(address)) continue;
    const auto pid = client.IntMember("pid");
    return CompositorWindow{pid && *pid > 0 ? *pid : 0, client.StringMember("class")};
  }
  return std::nullopt;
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
    if (ClientByAddress(clients, *address) != FirstWithAddress(clients, *address)) std::abort();
  }
  return 0;
}
