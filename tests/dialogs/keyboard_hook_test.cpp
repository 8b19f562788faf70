/*
 * Drives KeyboardHook through a fake keyboard source and a fake capture target. Each scan code and
 * flag pair sent through the source returns whether the hook swallowed it, and the target records
 * every key it is asked to show. The hook consumes and reports keys while the capture window is
 * active and its field is focused, and passes them on when either is false. Switching the hook on
 * resets its filter for held keys. The source's activation callback reinstalls or drops the hook
 * according to the last remembered request.
 */
#include "dialogs/keyboard_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_fakes.h"
#include "keys/key_identify.h"

namespace qv {
namespace {

using test::FakeKeyboardSource;

constexpr std::uint32_t kUp = kKeyFlagUp;
constexpr std::uint32_t kExt = kKeyFlagExtended;
constexpr std::uint32_t kMedia = kKeyFlagExtended | kKeyFlagInjected;
constexpr std::uint32_t kScanA = 0x1E;
constexpr std::uint32_t kScanCtrl = 0x1D;

// Records each captured key as a name and index pair. active and focused answer the hook's two
// questions and are set for each case.
class FakeTarget final : public KeyCaptureTarget {
 public:
  bool CaptureWindowActive() const override { return active; }
  bool CaptureFieldFocused() const override { return focused; }
  void ShowCapturedKey(const std::string& name, KeyIndex key) override {
    shown.push_back({name, key});
  }

  struct Shown {
    std::string name;
    int key;
    bool operator==(const Shown&) const = default;
  };
  bool active = true;
  bool focused = true;
  std::vector<Shown> shown;
};

class KeyboardHookTest : public ::testing::Test {
 protected:
  FakeKeyboardSource source;
  NoKeyNames names;
  FakeTarget target;
  KeyboardHook hook{source, names, target};
};

TEST_F(KeyboardHookTest, handleKeyEvent_sequences) {
  struct Step {
    std::uint32_t scan, flags;
    bool consumed;
    std::vector<FakeTarget::Shown> shownAfter;
  };
  struct Case {
    const char* name;
    bool active, focused;
    std::vector<Step> steps;
  };
  // Each step sends one event and checks both the return value and the whole list shown so far.
  // Repeated presses without a release show once, and a release shows nothing. The extended flag
  // separates right Ctrl from left Ctrl. An event with no KeyIndex is still consumed but not
  // shown.
  const std::vector<Case> cases = {
      {"held key seen once",
       true,
       true,
       {{kScanA, 0, true, {{"A", 1}}},
        {kScanA, 0, true, {{"A", 1}}},
        {kScanA, 0, true, {{"A", 1}}}}},
      {"ctrl then A shows A; releases change nothing",
       true,
       true,
       {{kScanCtrl, 0, true, {{"L-CTRL", 127}}},
        {kScanA, 0, true, {{"L-CTRL", 127}, {"A", 1}}},
        {kScanA, kUp, true, {{"L-CTRL", 127}, {"A", 1}}},
        {kScanCtrl, kUp, true, {{"L-CTRL", 127}, {"A", 1}}}}},
      {"released and pressed again counts again",
       true,
       true,
       {{kScanA, 0, true, {{"A", 1}}},
        {kScanA, kUp, true, {{"A", 1}}},
        {kScanA, 0, true, {{"A", 1}, {"A", 1}}}}},
      {"right ctrl is its own key", true, true, {{kScanCtrl, kExt, true, {{"R-CTRL", 128}}}}},
      {"media key", true, true, {{0x20, kMedia, true, {{"Mute", 117}}}}},
      // The Menu key is a key like any other: captured, and kept from the window's own use.
      {"menu key",
       true,
       true,
       {{0x5D, kExt, true, {{"Menu", 84}}}, {0x5D, kExt | kUp, true, {{"Menu", 84}}}}},
      // The key right of P, a dead key on French layouts, is identified by its place.
      {"dead key", true, true, {{0x1A, 0, true, {{"[{", 43}}}, {0x1A, kUp, true, {{"[{", 43}}}}},
      // Injected without the extended flag: no usage, still kept from the window.
      {"injected plain key", true, true, {{kScanA, 0x10, true, {}}}},
      // Korean language keys have no KeyIndex.
      {"language key", true, true, {{0xF1, kExt, true, {}}, {0xF1, kExt, true, {}}}},
      {"another window of the program is active", false, false, {{kScanA, 0, false, {}}}},
      {"field without focus", true, false, {{kScanA, 0, false, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Switching on before each case clears the held-key filter. Without it, an A still held at the
    // end of one case would hide the first A of the next.
    hook.SetKeyboardHook(true, true);
    target.active = c.active;
    target.focused = c.focused;
    target.shown.clear();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_EQ(source.Send(s.scan, s.flags), s.consumed) << "step " << i;
      EXPECT_EQ(target.shown, s.shownAfter) << "step " << i;
    }
  }
}

// Two presses of A with no release between them would show once; switching on again between them
// makes the second press count.
TEST_F(KeyboardHookTest, switchingOn_clearsTheRepeatFilter) {
  hook.SetKeyboardHook(true, true);
  (void)source.Send(kScanA, 0);
  hook.SetKeyboardHook(true, true);
  (void)source.Send(kScanA, 0);
  EXPECT_EQ(target.shown.size(), 2u);
}

// Scan code 256 does not fit in a byte, so the event is not consumed and nothing is shown.
TEST_F(KeyboardHookTest, scanCodesBeyondAByteArePassedOn) {
  hook.SetKeyboardHook(true, true);
  EXPECT_FALSE(source.Send(256, 0));
  EXPECT_TRUE(target.shown.empty());
}

// Deactivation uninstalls the hook but keeps the wish for it. The second argument of
// SetKeyboardHook decides whether the wish is updated, so turning off with false leaves the wish
// on and the next activation installs again.
TEST_F(KeyboardHookTest, activation_restoresWhatTheWindowLastAskedFor) {
  hook.SetKeyboardHook(true, true);
  ASSERT_TRUE(source.Installed());
  source.activation(false);
  EXPECT_FALSE(source.Installed());
  EXPECT_TRUE(hook.HookWanted());
  source.activation(true);
  EXPECT_TRUE(source.Installed());

  hook.SetKeyboardHook(false, true);
  source.activation(true);
  EXPECT_FALSE(source.Installed());

  // Off without remembering (a download) leaves the wish, so coming back restores it.
  hook.SetKeyboardHook(true, true);
  hook.SetKeyboardHook(false, false);
  EXPECT_FALSE(source.Installed());
  source.activation(true);
  EXPECT_TRUE(source.Installed());
}

// A failed install leaves the hook out, and InstallKeyboardHook tries again. Once installed, a
// further call does not install a second time, so the fake counts two installs.
TEST_F(KeyboardHookTest, installFailure_isTriedAgainByTheNextCall) {
  source.failInstall = true;
  hook.SetKeyboardHook(true, true);
  EXPECT_FALSE(hook.Installed());
  source.failInstall = false;
  hook.InstallKeyboardHook(true);
  EXPECT_TRUE(hook.Installed());
  EXPECT_EQ(source.installs, 2);
  hook.InstallKeyboardHook(true);
  EXPECT_EQ(source.installs, 2) << "installed once";
}

}  // namespace
}  // namespace qv
