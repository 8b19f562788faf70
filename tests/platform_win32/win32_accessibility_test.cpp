// The skinned window's accessible objects as an MSAA client reads them under Wine: the
// controls of a small tree through AccessibleObjectFromWindow, the default action run from the
// window's loop, values set, the events with their child ids, the object outliving its window,
// and the navigation keys reaching the handler before the dialog keys.

#include <windows.h>
// After windows.h, which it needs.
#include <oleacc.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_window.h"

namespace qv::win32 {
namespace {

// Three controls: a button, a slider with a value, and a disabled, checked check box.
class FakeTree final : public AccessibleTree {
 public:
  // Child ids are the node index plus one, so the order of these pushes fixes them: APPLY is child
  // 1, the slider child 2 and the check box child 3. The tests below expect exactly these ids,
  // rects and states.
  FakeTree() {
    nodes.push_back({.role = AccessibleRole::PushButton,
                     .name = "APPLY",
                     .states = {.focusable = true, .focused = true},
                     .screenRect = {210, 220, 270, 240},
                     .value = std::nullopt,
                     .hasAction = true});
    // This is the only node with a value. The client is expected to read 800 as the text "800".
    // Its rect gives a place of 120 by 12 (330-210, 262-250).
    nodes.push_back({.role = AccessibleRole::Slider,
                     .name = "DPI level 1",
                     .states = {.focusable = true},
                     .screenRect = {210, 250, 330, 262},
                     .value = AccessibleValue{.min = 100, .max = 3200, .value = 800},
                     .hasAction = false});
    // It is both disabled and has an action, and the test expects disabled to win:
    // accDoDefaultAction on child 3 is refused. The test expects its UTF-8 name back as the wide
    // string in its row.
    nodes.push_back({.role = AccessibleRole::CheckBox,
                     .name = "Angle snapping \xc3\xa9",  // a letter outside ASCII
                     .states = {.focusable = true, .checked = true, .disabled = true},
                     .screenRect = {210, 270, 230, 290},
                     .value = std::nullopt,
                     .hasAction = true});
  }
  std::string WindowName() const override { return "Test window"; }
  int ChildCount() const override { return static_cast<int>(nodes.size()); }
  // An index out of range gives nullptr. The test expects child id 4 (index 3) to answer
  // E_INVALIDARG.
  const AccessibleNode* Child(int index) const override {
    return index >= 0 && index < ChildCount() ? &nodes[static_cast<std::size_t>(index)] : nullptr;
  }
  // Fixed at index 0, which matches the focused state given to APPLY.
  int FocusedChild() const override { return 0; }
  // Only records the index and accepts. The tests check what reaches this list after pumping, not
  // what the client was told.
  bool DoDefaultAction(int index) override {
    actions.push_back(index);
    return true;
  }
  // Records (index, value) pairs. Only values the bridge accepted as numbers should appear.
  bool SetValue(int index, int value) override {
    values.emplace_back(index, value);
    return true;
  }
  bool SetFocus(int index) override {
    focusRequests.push_back(index);
    return true;
  }

  // These are public so a test can change a node while a request is queued, as the rename to
  // "CANCEL" does.
  std::vector<AccessibleNode> nodes;
  std::vector<int> actions;
  std::vector<std::pair<int, int>> values;
  std::vector<int> focusRequests;
};

// Lets the loop run for `ms`.
void Pump(Win32EventLoop& loop, int ms) {
  // A 10 ms timer sets done once the loop's clock reaches end, and WaitUntil runs the loop until
  // then. An ASSERT failure here returns from Pump only, not from the calling test.
  const auto end = loop.NowMs() + ms;
  auto timer = loop.CreateTimer();
  bool done = false;
  timer->SetHandler([&] { done = loop.NowMs() >= end; });
  timer->SetInterval(10);
  timer->Start();
  ASSERT_TRUE(loop.WaitUntil([&] { return done; }));
}

VARIANT ChildId(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring Name(IAccessible* acc, long id) {
  BSTR name = nullptr;
  if (FAILED(acc->get_accName(ChildId(id), &name)) || name == nullptr) return L"<none>";
  std::wstring text(name, SysStringLen(name));
  SysFreeString(name);
  return text;
}

// This gives -1 when the call failed or the variant is not VT_I4, so a failure cannot pass as
// CHILDID_SELF (0) or as any child id.
long IntOf(HRESULT hr, const VARIANT& v) {
  return SUCCEEDED(hr) && v.vt == VT_I4 ? v.lVal : -1;
}

struct Fixture {
  // The members are built in order loop, tree, window, so the window is destroyed first and the
  // tree outlives it. The bounds 200,200 to 400,320 hold every node rect.
  Fixture() : window(loop, L"QvAccessTestWindow") {
    window.SetBounds({200, 200, 400, 320});
    window.Show();
    window.Accessibility()->SetTree(&tree);
  }
  [[nodiscard]] HWND Hwnd() const { return static_cast<HWND>(window.Handle()); }
  // This uses EXPECT rather than ASSERT so it can still return. It returns nullptr on failure, and
  // each caller ASSERTs on that.
  IAccessible* Client() {
    IAccessible* acc = nullptr;
    EXPECT_EQ(AccessibleObjectFromWindow(Hwnd(), static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void**>(&acc)),
              S_OK);
    return acc;
  }
  Win32EventLoop loop;
  FakeTree tree;
  Win32FormWindow window;
};

TEST(Win32Accessibility, ClientListsTheControlsWithRolesStatesValuesAndPlaces) {
  Fixture f;
  IAccessible* acc = f.Client();
  ASSERT_NE(acc, nullptr);

  long count = 0;
  ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(Name(acc, CHILDID_SELF), L"Test window");

  // The enumeration hands out the controls as child ids, in reading order.
  VARIANT children[4];
  long got = 0;
  // It asks for four slots, but the expected count is three: the enumeration stops at the real
  // number of children.
  ASSERT_TRUE(SUCCEEDED(AccessibleChildren(acc, 0, 4, children, &got)));
  ASSERT_EQ(got, 3);
  for (long i = 0; i < got; ++i) EXPECT_EQ(IntOf(S_OK, children[i]), i + 1) << i;

  struct Row {
    long id;
    std::wstring name;
    long role;
    long state;
    RECT place;  // left, top, width, height
  };
  // In place, right and bottom hold the width and height. For example, APPLY's {210,220,270,240}
  // becomes 60 by 20.
  const Row rows[] = {
      {1,
       L"APPLY",
       ROLE_SYSTEM_PUSHBUTTON,
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED,
       {210, 220, 60, 20}},
      {2, L"DPI level 1", ROLE_SYSTEM_SLIDER, STATE_SYSTEM_FOCUSABLE, {210, 250, 120, 12}},
      {3,
       L"Angle snapping \u00e9",
       ROLE_SYSTEM_CHECKBUTTON,
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED | STATE_SYSTEM_UNAVAILABLE,
       {210, 270, 20, 20}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(Name(acc, row.id), row.name);
    VARIANT role, state;
    EXPECT_EQ(IntOf(acc->get_accRole(ChildId(row.id), &role), role), row.role);
    EXPECT_EQ(IntOf(acc->get_accState(ChildId(row.id), &state), state), row.state);
    long x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(acc->accLocation(&x, &y, &w, &h, ChildId(row.id)), S_OK);
    EXPECT_EQ(std::make_tuple(x, y, w, h),
              std::make_tuple(row.place.left, row.place.top, row.place.right, row.place.bottom));
  }

  // The value is the slider's alone.
  BSTR value = nullptr;
  ASSERT_EQ(acc->get_accValue(ChildId(2), &value), S_OK);
  EXPECT_EQ(std::wstring(value, SysStringLen(value)), L"800");
  SysFreeString(value);
  // A button has no value, so the member is reported as not found rather than as an empty string.
  EXPECT_EQ(acc->get_accValue(ChildId(1), &value), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(acc->get_accName(ChildId(4), &value), E_INVALIDARG);

  // Reading order both ways, the ends from the window, and nothing past them.
  VARIANT to;
  EXPECT_EQ(IntOf(acc->accNavigate(NAVDIR_FIRSTCHILD, ChildId(CHILDID_SELF), &to), to), 1);
  EXPECT_EQ(IntOf(acc->accNavigate(NAVDIR_LASTCHILD, ChildId(CHILDID_SELF), &to), to), 3);
  EXPECT_EQ(IntOf(acc->accNavigate(NAVDIR_NEXT, ChildId(1), &to), to), 2);
  EXPECT_EQ(IntOf(acc->accNavigate(NAVDIR_PREVIOUS, ChildId(2), &to), to), 1);
  // Past the last child the call gives S_FALSE and leaves the variant VT_EMPTY instead of wrapping
  // around to child 1.
  EXPECT_EQ(acc->accNavigate(NAVDIR_NEXT, ChildId(3), &to), S_FALSE);
  EXPECT_EQ(to.vt, VT_EMPTY);

  // A point finds its control; the window's own area is the window.
  VARIANT hit;
  // (300,255) lies inside the slider's rect, 210 to 330 by 250 to 262. (390,310) is inside the
  // window's bounds but outside every node, so it gives CHILDID_SELF.
  EXPECT_EQ(IntOf(acc->accHitTest(300, 255, &hit), hit), 2);
  EXPECT_EQ(IntOf(acc->accHitTest(390, 310, &hit), hit), CHILDID_SELF);
  acc->Release();
}

TEST(Win32Accessibility, DefaultActionRunsFromTheLoopAndValuesAndFocusReachTheTree) {
  Fixture f;
  IAccessible* acc = f.Client();
  ASSERT_NE(acc, nullptr);

  ASSERT_EQ(acc->accDoDefaultAction(ChildId(1)), S_OK);
  // Posted, so that a button opening a dialog does not hold the caller.
  EXPECT_TRUE(f.tree.actions.empty());
  Pump(f.loop, 100);
  EXPECT_EQ(f.tree.actions, std::vector<int>{0});

  // Disabled and action-less controls refuse; a page change drops a request for a control
  // that has gone from its place.
  EXPECT_EQ(acc->accDoDefaultAction(ChildId(3)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(acc->accDoDefaultAction(ChildId(2)), DISP_E_MEMBERNOTFOUND);
  // The name changes between the post and the pump. The queued action no longer matches its node,
  // so actions must still hold only the first 0.
  ASSERT_EQ(acc->accDoDefaultAction(ChildId(1)), S_OK);
  f.tree.nodes[0].name = "CANCEL";
  Pump(f.loop, 100);
  EXPECT_EQ(f.tree.actions, std::vector<int>{0});

  BSTR text = SysAllocString(L"1600");
  // "1600" is accepted and reaches the tree as index 1. "16x" is not a number, and the button has
  // no value, so both are refused and only one pair is recorded.
  EXPECT_EQ(acc->put_accValue(ChildId(2), text), S_OK);
  SysFreeString(text);
  text = SysAllocString(L"16x");
  EXPECT_EQ(acc->put_accValue(ChildId(2), text), E_INVALIDARG);
  EXPECT_EQ(acc->put_accValue(ChildId(1), text), DISP_E_MEMBERNOTFOUND);
  SysFreeString(text);
  EXPECT_EQ(f.tree.values, (std::vector<std::pair<int, int>>{{1, 1600}}));

  // Child id 2 arrives at the tree as index 1.
  EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, ChildId(2)), S_OK);
  EXPECT_EQ(f.tree.focusRequests, std::vector<int>{1});
  acc->Release();
}

struct SeenEvent {
  DWORD event;
  LONG object;
  LONG child;
  friend bool operator==(const SeenEvent&, const SeenEvent&) = default;
};
// A WinEventProc gets no user pointer, so the callback and the test share these globals.
std::vector<SeenEvent> g_events;
HWND g_watched = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                         DWORD) {
  // The hook covers the whole process, so events for other windows are dropped here.
  if (hwnd == g_watched) g_events.push_back({event, object, child});
}

TEST(Win32Accessibility, ChangesRaiseTheirEventsWithTheChildId) {
  Fixture f;
  g_watched = f.Hwnd();
  g_events.clear();
  // The range from REORDER to VALUECHANGE covers the focus, state, name and value events.
  // WINEVENT_OUTOFCONTEXT delivers them through this thread's message loop, which is why the loop
  // is pumped before unhooking.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE, nullptr,
                                       OnWinEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  AccessibilityBridge* bridge = f.window.Accessibility();
  // Notify takes a node index, and the event carries index + 1: focus on 1 is expected as child 2,
  // and Children with -1 as CHILDID_SELF.
  bridge->Notify(AccessibleChange::Focus, 1);
  bridge->Notify(AccessibleChange::State, 2);
  bridge->Notify(AccessibleChange::Value, 1);
  bridge->Notify(AccessibleChange::Name, 0);
  bridge->Notify(AccessibleChange::Children, -1);
  Pump(f.loop, 200);
  UnhookWinEvent(hook);
  const LONG client = OBJID_CLIENT;
  const std::vector<SeenEvent> expected = {
      {EVENT_OBJECT_FOCUS, client, 2},
      {EVENT_OBJECT_STATECHANGE, client, 3},
      {EVENT_OBJECT_VALUECHANGE, client, 2},
      {EVENT_OBJECT_NAMECHANGE, client, 1},
      {EVENT_OBJECT_REORDER, client, CHILDID_SELF},
  };
  std::vector<SeenEvent> seen;
  for (const SeenEvent& e : g_events) {
    // Wine and the window manager add events of their own (the window's show and focus).
    if (e.object == client) seen.push_back(e);
  }
  EXPECT_EQ(seen, expected);
}

TEST(Win32Accessibility, ObjectHeldPastTheWindowAnswersNotConnected) {
  // A client's own share of COM, which outlasts the window's.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IAccessible* acc = nullptr;
  {
    Fixture f;
    acc = f.Client();
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(Name(acc, 1), L"APPLY");
  }
  BSTR name = nullptr;
  EXPECT_EQ(acc->get_accName(ChildId(1), &name), CO_E_OBJNOTCONNECTED);
  long count = 7;
  EXPECT_EQ(acc->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  // Even the action is refused on the spot, not posted to a loop that is gone.
  EXPECT_EQ(acc->accDoDefaultAction(ChildId(1)), CO_E_OBJNOTCONNECTED);
  acc->Release();
  CoUninitialize();
}

// No Fixture and no pumping: SendMessageW to this thread's own window calls the window procedure
// directly, so both lists are filled when each call returns.
TEST(Win32Accessibility, NavigationKeysComeBeforeTheDialogKeys) {
  Win32EventLoop loop;
  Win32FormWindow window(loop, L"QvAccessTestWindow");
  std::vector<NavigationKey> navigation;
  std::vector<DialogKey> dialog;
  bool takeReturn = true;
  window.SetNavigationKeyHandler([&](NavigationKey key) {
    // Returning false leaves the key unhandled. Return then goes on to the dialog handler, as
    // checked below.
    if (key == NavigationKey::Confirm && !takeReturn) return false;
    navigation.push_back(key);
    return true;
  });
  window.SetDialogKeyHandler([&](DialogKey key) { dialog.push_back(key); });
  const HWND hwnd = static_cast<HWND>(window.Handle());
  for (WPARAM key : {VK_TAB, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, VK_RETURN, VK_ESCAPE}) {
    SendMessageW(hwnd, WM_KEYDOWN, key, 0);
  }
  EXPECT_EQ(navigation, (std::vector<NavigationKey>{
                            NavigationKey::Next, NavigationKey::Left, NavigationKey::Right,
                            NavigationKey::Up, NavigationKey::Down, NavigationKey::Press,
                            NavigationKey::Confirm, NavigationKey::Cancel}));
  EXPECT_TRUE(dialog.empty());
  // A key the skin leaves goes on to the dialog's OK.
  takeReturn = false;
  SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(dialog, std::vector<DialogKey>{DialogKey::Confirm});
  // Shift+Tab goes back.
  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  // This sets Shift in this thread's key state, and it is cleared again after the Tab so that no
  // later key or test sees it held.
  keys[VK_SHIFT] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
  keys[VK_SHIFT] = 0;
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_EQ(navigation.back(), NavigationKey::Previous);
}

}  // namespace
}  // namespace qv::win32
