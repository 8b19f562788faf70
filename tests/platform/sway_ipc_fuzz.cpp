// libFuzzer target of the sway/i3 IPC reader: any bytes as they come from the socket, in two
// pieces, through the frame reader and the focus readers of window events and trees.
// Checks: the messages read encode back to exactly the bytes they were read from; every JSON
// value that parses reads the same again from its own text; a window event gives exactly its
// container's pid (0 when none is given) and class (app_id, else WM_CLASS's class) when its
// change is "focus" and nothing otherwise; a tree gives the same window read from its own text.
// Set QV_FUZZ_SEED_DIR to have messages as sway sends them written there as seeds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/json_value.h"
#include "platform/linux/sway_ipc.h"
#include "support/fuzz_scratch.h"

namespace {

using namespace qv::linux_focus;

constexpr const char* kFocusEvent =
    R"({"change":"focus","container":{"id":12,"type":"con","name":"Arena \u2014 1080p",)"
    R"("focused":true,"pid":4242,"app_id":null,"shell":"xwayland","window":6291459,)"
    R"("window_properties":{"class":"arena.exe","instance":"arena.exe","title":"Arena"},)"
    R"("rect":{"x":0,"y":0,"width":1920,"height":1080},"nodes":[],"floating_nodes":[]}})";
constexpr const char* kTree =
    R"({"id":1,"type":"root","focused":false,"nodes":[{"id":2147483647,"type":"output",)"
    R"("name":"__i3","nodes":[]},{"id":3,"type":"output","name":"HEADLESS-1","focused":false,)"
    R"("nodes":[{"id":4,"type":"workspace","name":"1","focused":false,"nodes":[{"id":5,)"
    R"("type":"con","focused":true,"pid":1717,"app_id":"foot","nodes":[]}],)"
    R"("floating_nodes":[{"id":6,"type":"floating_con","focused":false,"pid":99,)"
    R"("app_id":"pavucontrol","nodes":[]}]}]}]})";

void CheckJsonRoundTrip(std::string_view text) {
  const auto value = ParseJson(text);
  if (!value) return;
  const auto again = ParseJson(value->Text());
  if (!again || !(*again == *value)) std::abort();
}

// The window a focus event names, read straight from the parsed event.
std::optional<CompositorWindow> ExpectedFocus(std::string_view payload) {
  const auto event = ParseJson(payload);
  if (!event || event->StringMember("change") != "focus") return std::nullopt;
  const JsonValue* container = event->Member("container");
  if (container == nullptr || container->AsObject() == nullptr) return std::nullopt;
  const auto pid = container->IntMember("pid");
  std::string windowClass = container->StringMember("app_id");
  const JsonValue* properties = container->Member("window_properties");
  if (windowClass.empty() && properties != nullptr) {
    windowClass = properties->StringMember("class");
  }
  return CompositorWindow{pid && *pid > 0 ? *pid : 0, windowClass};
}

void CheckFocusReaders(std::string_view payload) {
  if (FocusFromWindowEvent(payload) != ExpectedFocus(payload)) std::abort();
  const auto tree = FocusedInTree(payload);
  const auto value = ParseJson(payload);
  if (!value) {
    if (tree) std::abort();  // a window out of text that is no JSON
    return;
  }
  if (FocusedInTree(value->Text()) != tree) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("QV_FUZZ_SEED_DIR")) {
    const std::filesystem::path folder(dir);
    qv::test::WriteFuzzFile(folder / "focus-event",
                            EncodeIpcMessage({kIpcWindowEvent, kFocusEvent}));
    qv::test::WriteFuzzFile(folder / "subscribe-then-tree",
                            EncodeIpcMessage({kIpcSubscribe, R"({"success":true})"}) +
                                EncodeIpcMessage({kIpcGetTree, kTree}));
    qv::test::WriteFuzzFile(
        folder / "title-event",
        EncodeIpcMessage({kIpcWindowEvent, R"({"change":"title","container":{"pid":7}})"}));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qv::test::AsText(data, size);
  // The socket may hand the bytes over in any pieces.
  const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  IpcFrameReader reader;
  std::string reencoded;
  reader.Feed(input.substr(0, cut));
  for (int piece = 0; piece < 2; ++piece) {
    while (const auto message = reader.Next()) {
      reencoded += EncodeIpcMessage(*message);
      CheckFocusReaders(message->payload);
      CheckJsonRoundTrip(message->payload);
    }
    if (piece == 0) reader.Feed(input.substr(cut));
  }
  // Whole messages are read from the start of the stream, byte for byte.
  if (!reader.Broken() && input.substr(0, reencoded.size()) != reencoded) std::abort();
  return 0;
}
