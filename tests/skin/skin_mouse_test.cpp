// Mouse interaction: clicks, captures, window drags, spins, sliders, the ignore-press latch,
// the cursor and leave detection.

#include <gtest/gtest.h>

#include "skin/skin_harness.h"

namespace qv {
namespace {

using test::SkinHarness;
using Names = std::vector<std::string>;

TEST(SkinMouse, click_deliversOnceOnRelease) {
  SkinHarness h({"A,10,10,20,20"});
  h.Move(15, 15);
  EXPECT_EQ(h.Shown(15, 15), test::kOver);
  h.Press(15, 15);
  EXPECT_EQ(h.Shown(15, 15), test::kDown);
  EXPECT_TRUE(h.clicks.empty());
  h.Release(15, 15);
  EXPECT_EQ(h.clicks, Names{"A"});
  EXPECT_EQ(h.Skin().CapturedButton(), nullptr);
}

TEST(SkinMouse, drag_offReleasesWithoutEventAndBackDeliversOne) {
  SkinHarness h({"A,10,10,20,20"});
  h.Press(15, 15);
  h.Move(60, 60);
  EXPECT_EQ(h.Shown(15, 15), test::kNormal);  // held, but looks at rest
  EXPECT_EQ(h.Skin().CapturedButton(), h.Skin().FindButton("A"));
  h.Release(60, 60);
  EXPECT_TRUE(h.clicks.empty());
  EXPECT_EQ(h.Skin().CapturedButton(), nullptr);

  h.Press(15, 15);
  h.Move(60, 60);
  h.Move(16, 16);
  EXPECT_EQ(h.Shown(15, 15), test::kDown);
  h.Release(16, 16);
  EXPECT_EQ(h.clicks, Names{"A"});
}

TEST(SkinMouse, press_onBackground_dragsWindowUntilRelease) {
  SkinHarness h({"A,10,10,20,20"});
  h.cursor.position = {500, 500};
  h.Press(100, 80);
  EXPECT_EQ(h.window.systemMoves, 1);  // asked first; no window manager took it
  EXPECT_TRUE(h.Skin().WindowDrag());
  h.cursor.position = {510, 495};
  h.Move(15, 15);  // over a control: it does not react during the drag
  EXPECT_EQ(h.window.Bounds(), (PixelRect{110, 95, 210, 195}));
  EXPECT_FALSE(h.Skin().FindButton("A")->MainPart.Hover);
  h.Release(15, 15);
  EXPECT_FALSE(h.Skin().WindowDrag());
  h.cursor.position = {600, 600};
  h.Move(100, 80);
  EXPECT_EQ(h.window.Bounds(), (PixelRect{110, 95, 210, 195}));
}

TEST(SkinMouse, press_onBackground_withWindowManager_handsTheMoveOver) {
  SkinHarness h({"A,10,10,20,20"});
  h.window.windowManager = true;
  h.cursor.position = {500, 500};
  h.Press(15, 15);  // a control's press is the control's
  EXPECT_EQ(h.window.systemMoves, 0);
  h.Release(15, 15);
  h.Move(100, 80);

  h.Press(100, 80);
  EXPECT_EQ(h.window.systemMoves, 1);
  EXPECT_FALSE(h.Skin().WindowDrag());
  // The manager moves the window; the skin neither moves it as well nor lets the press
  // land on a control it passes.
  h.cursor.position = {510, 495};
  h.Move(15, 15);
  EXPECT_EQ(h.window.Bounds(), (PixelRect{100, 100, 200, 200}));
  EXPECT_FALSE(h.Skin().FindButton("A")->MainPart.Pressed);
  h.Release(15, 15);
  EXPECT_EQ(h.clicks, Names{"A"});
  h.Click(15, 15);  // the next press is a press again
  EXPECT_EQ(h.clicks, (Names{"A", "A"}));
}

TEST(SkinMouse, press_inactiveWindow_startsNoDragAndNoPress) {
  SkinHarness h({"A,10,10,20,20"});
  h.window.foreground = false;
  h.Press(15, 15);
  h.Press(100, 80);
  EXPECT_FALSE(h.Skin().WindowDrag());
  EXPECT_FALSE(h.Skin().FindButton("A")->MainPart.Pressed);
}

TEST(SkinMouse, press_onDisabledCaption_noEventNoWindowDrag) {
  SkinHarness h({"Cap,10,10,100,20"});
  h.Skin().SetCaption("Cap", u"Caption",
                      {.font = {.size = 8, .style = kFontBold, .colour = 0xFFFFFF},
                       .disabled = true,
                       .fitText = true});
  h.Press(20, 20);
  EXPECT_FALSE(h.Skin().WindowDrag());
  h.Release(20, 20);
  EXPECT_TRUE(h.clicks.empty());
  EXPECT_EQ(h.cursor.shape, CursorShape::Default);
}

TEST(SkinMouse, click_onFitTextCaptionWithoutText_hitsNothing) {
  SkinHarness h({"Cap,10,10,100,20"});
  h.Skin().SetCaption("Cap", u"", {.font = {.size = 8, .colour = 0xFFFFFF}, .fitText = true});
  h.Press(20, 20);
  EXPECT_TRUE(h.Skin().WindowDrag());
  h.Release(20, 20);
  EXPECT_TRUE(h.clicks.empty());
}

TEST(SkinMouse, click_checkBoxTogglesRadioOnlyChecks) {
  SkinHarness h({"C,0,0,10,10", "R1,20,0,10,10", "R2,40,0,10,10"});
  h.Skin().MakeCheckButton("C", -1);
  h.Skin().MakeCheckButton("R1", 3);
  h.Skin().MakeCheckButton("R2", 3);
  h.Click(5, 5);
  h.Move(100, 80);
  h.Click(5, 5);
  EXPECT_FALSE(h.Skin().IsButtonChecked("C"));
  h.Move(100, 80);
  h.Click(25, 5);
  h.Move(100, 80);
  h.Click(25, 5);  // already checked: nothing
  h.Move(100, 80);
  h.Click(45, 5);
  EXPECT_EQ(h.clicks, (Names{"C", "C", "R1", "R2"}));
  EXPECT_FALSE(h.Skin().IsButtonChecked("R1"));
  EXPECT_TRUE(h.Skin().IsButtonChecked("R2"));
}

TEST(SkinMouse, click_spinArrowsStepWithinRange) {
  SkinHarness h({"Spin,10,10,60,21"});
  h.Skin().MakeSpin("Spin", {.min = 0, .max = 5, .value = 5});
  const TSkinButton& s = *h.Skin().FindButton("Spin");
  h.Click(60, 12);  // up arrow at Max
  EXPECT_TRUE(h.clicks.empty());
  EXPECT_EQ(s.Text, u"5");
  h.Move(100, 80);
  h.Click(60, 28);  // down arrow
  EXPECT_EQ(h.clicks, Names{"Spin"});
  EXPECT_EQ(s.Value, 4);
  EXPECT_EQ(s.Text, u"4");
  h.Move(100, 80);
  h.Click(20, 20);  // the value box alone delivers nothing
  EXPECT_EQ(h.clicks.size(), 1u);
}

TEST(SkinMouse, drag_sliderThumb_deliversEveryValueAndSnapsOnRelease) {
  SkinHarness h({"S,20,70,100,10"});
  h.Skin().MakeSlider("S", {.min = 0, .max = 10});
  std::vector<int> values;
  h.onClick = [&](TSkin&, TSkinButton& c) { values.push_back(c.Value); };
  const TSkinButton& s = *h.Skin().FindButton("S");
  h.Press(25, 73);
  for (int x = 25; x <= 113; ++x) h.Move(x, 73);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(s.Thumb.rect.left, 108);  // follows the mouse while held
  h.Release(113, 73);
  EXPECT_EQ(values.size(), 10u);
  EXPECT_EQ(s.Thumb.rect, (PixelRect{110, 70, 120, 76}));
  EXPECT_EQ(h.Shown(111, 72), test::kThumb);
  EXPECT_EQ(h.Skin().CapturedButton(), nullptr);
}

TEST(SkinMouse, click_sliderTrack_setsValueFromPoint) {
  SkinHarness h({"V,150,10,10,80", "R,20,40,100,10"});
  h.Skin().MakeSlider("V", {.min = 0, .max = 8});
  h.Skin().MakeSlider("R", {.min = 0, .max = 10, .reversed = true});
  h.Click(155, 15);  // near the top of a vertical slider: high values
  EXPECT_EQ(h.Skin().FindButton("V")->Value, 8);
  EXPECT_EQ(h.Skin().FindButton("V")->Thumb.rect, (PixelRect{150, 10, 160, 16}));
  h.Move(100, 80);
  h.Click(26, 45);  // near the left of a reversed slider: Max
  EXPECT_EQ(h.Skin().FindButton("R")->Value, 10);
  EXPECT_EQ(h.clicks, (Names{"V", "R"}));
}

TEST(SkinMouse, press_overlappingControls_earlierIsCaptured) {
  SkinHarness h({"A,10,10,40,20", "B,30,10,40,20"});
  h.Press(35, 15);
  EXPECT_EQ(h.Skin().CapturedButton(), h.Skin().FindButton("A"));
  h.Release(35, 15);
  EXPECT_EQ(h.clicks.front(), "A");
}

// The button went down again while the handler ran (its menu or dialog took that press).
TEST(SkinMouse, press_afterDeliveredClick_isIgnoredUntilButtonSeenUp) {
  SkinHarness h({"A,10,10,20,20"});
  h.onClick = [&h](TSkin&, TSkinButton&) { h.cursor.down = true; };
  h.Click(15, 15);
  h.onClick = {};
  EXPECT_TRUE(h.Skin().IgnorePress());
  h.Press(15, 15);
  EXPECT_FALSE(h.Skin().FindButton("A")->MainPart.Pressed);
  EXPECT_FALSE(h.Skin().WindowDrag());
  h.Release(15, 15);
  EXPECT_EQ(h.clicks.size(), 1u);
  h.Press(15, 15);
  h.Release(15, 15);
  EXPECT_EQ(h.clicks.size(), 2u);
}

// A scripted click, dwell clicking or a remote desktop hands the press and its release over
// together: by the time the press is handled the button is already up again. Each event's
// own state counts, so every such click toggles.
TEST(SkinMouse, batchedPressAndRelease_toggleCheckBoxEveryTime) {
  SkinHarness h({"Check,10,10,20,20", "Other,50,10,20,20"});
  h.Skin().MakeCheckButton("Check", -1);
  h.cursor.down = false;  // the live state, already past every press
  auto& view = h.View();
  view.mouse(ImageMouseEvent::Move, 15, 15, false);
  for (int click = 1; click <= 5; ++click) {
    view.mouse(ImageMouseEvent::Down, 15, 15, true);
    view.mouse(ImageMouseEvent::Up, 15, 15, false);
    EXPECT_EQ(h.Skin().IsButtonChecked("Check"), click % 2 == 1) << click;
    EXPECT_EQ(h.clicks.size(), static_cast<std::size_t>(click));
  }
}

TEST(SkinMouse, cursor_handOverEnabledControlOnly) {
  SkinHarness h({"A,10,10,20,20", "D,50,10,20,20"});
  h.Skin().SetButtonEnabled("D", false);
  h.Move(15, 15);
  EXPECT_EQ(h.cursor.shape, CursorShape::HandPoint);
  h.Move(16, 16);
  EXPECT_EQ(h.cursor.shapeChanges, 1);
  h.Move(55, 15);
  EXPECT_EQ(h.cursor.shape, CursorShape::Default);
}

TEST(SkinMouse, leave_after100ms_endsHover) {
  SkinHarness h({"A,10,10,20,20"});
  h.Move(15, 15);
  EXPECT_TRUE(h.Skin().LeaveTimerRunning());
  h.View().underCursor = false;  // the mouse went onto another skin's picture
  h.clock.Advance(99);
  EXPECT_TRUE(h.Skin().FindButton("A")->MainPart.Hover);
  h.clock.Advance(1);
  EXPECT_FALSE(h.Skin().FindButton("A")->MainPart.Hover);
  EXPECT_EQ(h.Shown(15, 15), test::kNormal);
  EXPECT_FALSE(h.Skin().LeaveTimerRunning());
}

TEST(SkinMouse, leave_whileButtonDownOrInside_keepsState) {
  SkinHarness h({"A,10,10,20,20"});
  h.Move(15, 15);
  h.clock.Advance(500);  // still under the cursor
  EXPECT_TRUE(h.Skin().FindButton("A")->MainPart.Hover);
  h.Press(15, 15);
  h.View().underCursor = false;
  h.clock.Advance(500);
  EXPECT_TRUE(h.Skin().FindButton("A")->MainPart.Pressed);
  h.cursor.down = false;
  h.clock.Advance(100);
  EXPECT_FALSE(h.Skin().FindButton("A")->MainPart.Pressed);
}

TEST(SkinMouse, hover_slantedControls_hitTheParallelogram) {
  SkinHarness h({"X,20,10,30,40,6,0", "Y,100,10,30,20,0,5"});
  struct Case {
    int x, y;
    const char* hovered;  // nullptr: neither
  };
  // X: the top row spans 26..55, the bottom row 20..49. Y: the left column spans rows
  // 15..34, the right column rows 10..29.
  const Case cases[] = {{20, 10, nullptr}, {26, 10, "X"},     {55, 10, "X"},      {56, 10, nullptr},
                        {20, 49, "X"},     {50, 49, nullptr}, {100, 12, nullptr}, {100, 15, "Y"},
                        {100, 34, "Y"},    {129, 10, "Y"},    {129, 30, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    h.Move(c.x, c.y);
    EXPECT_EQ(h.Skin().FindButton("X")->MainPart.Hover, c.hovered && std::string(c.hovered) == "X");
    EXPECT_EQ(h.Skin().FindButton("Y")->MainPart.Hover, c.hovered && std::string(c.hovered) == "Y");
  }
}

TEST(SkinMouse, leave_ownerNotForeground_endsHover) {
  SkinHarness h({"A,10,10,20,20"});
  h.Move(15, 15);
  h.window.foreground = false;
  h.clock.Advance(100);
  EXPECT_FALSE(h.Skin().FindButton("A")->MainPart.Hover);
}

TEST(SkinMouse, click_handlerDestroyingSkin_endsTheUpdate) {
  SkinHarness h({"A,10,10,20,20", "B,10,10,20,20"});
  h.onClick = [&](TSkin&, TSkinButton&) { h.Destroy(); };
  h.Press(15, 15);
  h.Release(15, 15);
  EXPECT_EQ(h.clicks, Names{"A"});
  EXPECT_FALSE(h.Created());
}

}  // namespace
}  // namespace qv
