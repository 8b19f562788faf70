// The sway/i3 readers on messages as the compositors send them: the focused window of a window
// event and of a tree, sway's Wayland and XWayland windows and i3's class-only ones, and the
// framing of the byte stream.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/sway_ipc.h"

namespace qv::linux_focus {
namespace {

struct EventCase {
  const char* name;
  const char* payload;
  std::optional<CompositorWindow> expected;
};

TEST(SwayIpc, focusFromWindowEvent_readsTheContainerOfFocusChangesOnly) {
  const EventCase cases[] = {
      {"sway, a Wayland window: its app_id",
       R"({"change":"focus","container":{"type":"con","pid":1717,"app_id":"foot",)"
       R"("window_properties":{"class":"ignored"}}})",
       CompositorWindow{1717, "foot"}},
      {"sway, an XWayland window: app_id is null, WM_CLASS's class",
       R"({"change":"focus","container":{"pid":4242,"app_id":null,"shell":"xwayland",)"
       R"("window_properties":{"class":"arena.exe","instance":"inst"}}})",
       CompositorWindow{4242, "arena.exe"}},
      {"i3: no pid, the class only",
       R"({"change":"focus","container":{"window":6291459,)"
       R"("window_properties":{"class":"Arena","instance":"arena"}}})",
       CompositorWindow{0, "Arena"}},
      {"a pid that is no process", R"({"change":"focus","container":{"pid":-1,"app_id":"x"}})",
       CompositorWindow{0, "x"}},
      {"another change", R"({"change":"title","container":{"pid":7,"app_id":"foot"}})",
       std::nullopt},
      {"no container", R"({"change":"focus"})", std::nullopt},
      {"a container that is no object", R"({"change":"focus","container":[1]})", std::nullopt},
      {"no JSON", R"({"change":"focus","container":{)", std::nullopt},
  };
  for (const EventCase& c : cases) {
    EXPECT_EQ(FocusFromWindowEvent(c.payload), c.expected) << c.name;
  }
}

// A root with an i3 scratch output and one headless output, whose workspace holds a tiled and
// a floating window; FOCUS marks which node says "focused": true.
std::string Tree(const std::string& focus) {
  const auto focused = [&](const char* node) {
    return std::string(R"("focused":)") + (focus == node ? "true" : "false");
  };
  return R"({"id":1,"type":"root",)" + focused("root") +
         R"(,"nodes":[{"id":2,"type":"output","name":"__i3","nodes":[]},)"
         R"({"id":3,"type":"output","name":"HEADLESS-1",)" +
         focused("output") + R"(,"nodes":[{"id":4,"type":"workspace","name":"1",)" +
         focused("workspace") + R"(,"nodes":[{"id":5,"type":"con",)" + focused("tiled") +
         R"(,"pid":1717,"app_id":"foot","nodes":[]}],"floating_nodes":[{"id":6,)"
         R"("type":"floating_con",)" +
         focused("floating") +
         R"(,"pid":0,"app_id":null,"window_properties":{"class":"Arena"},"nodes":[]}]}]}]})";
}

TEST(SwayIpc, focusedInTree_findsTheFocusedWindowAndNoneForAnEmptyWorkspace) {
  const struct {
    const char* focus;
    std::optional<CompositorWindow> expected;
  } cases[] = {
      {"tiled", CompositorWindow{1717, "foot"}},
      {"floating", CompositorWindow{0, "Arena"}},
      // An empty workspace or output in front: no window has the focus.
      {"workspace", std::nullopt},
      {"output", std::nullopt},
      {"nothing", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FocusedInTree(Tree(c.focus)), c.expected) << c.focus;
  }
  EXPECT_EQ(FocusedInTree("[1,2"), std::nullopt);
}

TEST(SwayIpc, frameReader_handsOutWholeMessagesAndStopsForGoodOnABrokenStream) {
  const IpcMessage subscribed{kIpcSubscribe, R"({"success":true})"};
  const IpcMessage event{kIpcWindowEvent, R"({"change":"focus"})"};
  const std::string bytes = EncodeIpcMessage(subscribed) + EncodeIpcMessage(event);
  ASSERT_EQ(bytes.size(), 2 * kIpcHeaderSize + subscribed.payload.size() + event.payload.size());

  // Byte by byte, as a slow socket may hand them over.
  IpcFrameReader reader;
  std::vector<IpcMessage> read;
  for (const char byte : bytes) {
    reader.Feed(std::string_view(&byte, 1));
    while (auto message = reader.Next()) read.push_back(*message);
  }
  EXPECT_EQ(read, (std::vector<IpcMessage>{subscribed, event}));
  EXPECT_FALSE(reader.Broken());

  std::string wrongMagic = EncodeIpcMessage(event);
  wrongMagic[0] = 'x';
  std::string oversized = EncodeIpcMessage({kIpcWindowEvent, ""});
  const std::uint32_t tooLong = kIpcMaxPayload + 1;
  oversized.replace(kIpcMagic.size(), sizeof tooLong,
                    std::string(reinterpret_cast<const char*>(&tooLong), sizeof tooLong));
  for (const std::string& broken : {wrongMagic, oversized}) {
    IpcFrameReader bad;
    bad.Feed(broken);
    EXPECT_EQ(bad.Next(), std::nullopt);
    EXPECT_TRUE(bad.Broken());
    // A good message after the break is not read: the stream has lost its framing.
    bad.Feed(EncodeIpcMessage(event));
    EXPECT_EQ(bad.Next(), std::nullopt);
  }
}

}  // namespace
}  // namespace qv::linux_focus
