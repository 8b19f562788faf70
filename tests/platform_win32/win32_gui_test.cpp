// The Win32 GUI adapters on a real desktop under Wine: GDI text in each format the skins use,
// a picture shown pixel for pixel, the window's shape, paints during nested waits, the edit's
// limit and filter, and the single instance's messages.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_instance_channel.h"
#include "platform/win32/win32_instance_pipe.h"
#include "platform/win32/win32_native_edit.h"
#include "platform/win32/win32_popup_menu.h"
#include "platform/win32/win32_session_end.h"
#include "platform/win32/win32_taskbar_button.h"
#include "platform/win32/win32_text_renderer.h"
#include "platform/win32/win32_tray_icon.h"
#include "platform/win32/win32_window.h"
#include "support/needs.h"

namespace qv::win32 {
namespace {

// A 24-bit picture of one colour, in the layout the skins keep.
struct Picture {
  Picture(int width, int height, std::uint32_t bgr)
      : width(width),
        height(height),
        stride((width * 3 + 3) & ~3),
        bits(static_cast<std::size_t>(stride) * height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) Set(x, y, bgr);
    }
  }
  [[nodiscard]] PictureView View() { return {bits.data(), width, height, stride}; }
  [[nodiscard]] std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = &bits[static_cast<std::size_t>(y * stride + x * 3)];
    return p[0] | (p[1] << 8) | (p[2] << 16);  // 0x00RRGGBB as stored B, G, R
  }
  void Set(int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = &bits[static_cast<std::size_t>(y * stride + x * 3)];
    p[0] = static_cast<std::uint8_t>(rgb);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb >> 16);
  }
  int width, height, stride;
  std::vector<std::uint8_t> bits;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;

// The bounding box of everything that is not white.
PixelRect Ink(const Picture& picture) {
  PixelRect box{picture.width, picture.height, 0, 0};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) == kWhite) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

int InkCount(const Picture& picture) {
  int n = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) n += picture.At(x, y) != kWhite ? 1 : 0;
  }
  return n;
}

TextFont Font(unsigned style = 0, std::uint32_t colour = 0) {
  return {.name = "Tahoma", .charset = 1, .sizePt = 12, .style = style, .colour = colour};
}

constexpr PixelRect kBox{10, 10, 190, 50};

struct AlignCase {
  const char* name;
  unsigned format;
  int centreX;  // where the ink's middle must be, -1: not checked
  int left;     // the ink starts at most this far right of the box, -1: not checked
  int right;    // the ink ends at most this far left of the box's right, -1: not checked
  bool vCentred;
};

TEST(Win32Text, AlignmentAndVerticalCentreFollowTheFormat) {
  const AlignCase cases[] = {
      {"left", kTextSingleLine, -1, 3, -1, false},
      {"centre", kTextSingleLine | kTextAlignCenter, 100, -1, -1, false},
      {"right", kTextSingleLine | kTextAlignRight, -1, -1, 3, false},
      {"vcentre", kTextSingleLine | kTextVCenter | kTextAlignCenter, 100, -1, -1, true},
  };
  Win32TextRenderer text;
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture(200, 60, kWhite);
    text.Draw(picture.View(), kBox, u"HMH", Font(), c.format);
    const PixelRect ink = Ink(picture);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, kBox.left);
    EXPECT_LE(ink.right, kBox.right);
    EXPECT_GE(ink.top, kBox.top);
    EXPECT_LE(ink.bottom, kBox.bottom);
    if (c.centreX >= 0) {
      EXPECT_NEAR((ink.left + ink.right) / 2, c.centreX, 3);
    }
    if (c.left >= 0) {
      EXPECT_LE(ink.left - kBox.left, c.left);
    }
    if (c.right >= 0) {
      EXPECT_LE(kBox.right - ink.right, c.right);
    }
    if (c.vCentred) {
      EXPECT_NEAR((ink.top + ink.bottom) / 2, (kBox.top + kBox.bottom) / 2, 3);
    } else {
      EXPECT_LT(ink.top - kBox.top, 8);  // top-aligned
    }
  }
}

TEST(Win32Text, WordBreakMakesLinesAndSingleLineKeepsOne) {
  Win32TextRenderer text;
  const PixelRect narrow{0, 0, 70, 200};
  const std::u16string words = u"one two three four";
  const PixelSize single = text.Measure(narrow, words, Font(), kTextSingleLine);
  const PixelSize broken = text.Measure(narrow, words, Font(), kTextWordBreak);
  EXPECT_GT(single.width, narrow.Width());
  EXPECT_LE(broken.width, narrow.Width());
  EXPECT_GE(broken.height, 2 * single.height);
  // A single line ignores the word break.
  EXPECT_EQ(text.Measure(narrow, words, Font(), kTextSingleLine | kTextWordBreak), single);

  Picture picture(80, 200, kWhite);
  text.Draw(picture.View(), narrow, words, Font(), kTextWordBreak);
  EXPECT_GT(Ink(picture).Height(), single.height);
}

TEST(Win32Text, BoldColourAndClippingToTheBoxAndThePicture) {
  Win32TextRenderer text;
  Picture normal(200, 60, kWhite), bold(200, 60, kWhite);
  text.Draw(normal.View(), kBox, u"HMH", Font(0, 0x0000FF), kTextSingleLine);
  text.Draw(bold.View(), kBox, u"HMH", Font(kFontBold, 0x0000FF), kTextSingleLine);
  EXPECT_GT(InkCount(bold), InkCount(normal) * 5 / 4);
  // 0x00BBGGRR red: the stems carry the colour itself.
  bool red = false;
  for (int y = 0; y < normal.height; ++y) {
    for (int x = 0; x < normal.width; ++x) red = red || normal.At(x, y) == 0xFF0000;
  }
  EXPECT_TRUE(red);

  // A box partly outside the picture: drawn where it overlaps, nothing outside the box.
  Picture edge(100, 40, kWhite);
  text.Draw(edge.View(), {-50, 5, 30, 35}, u"MMMMMMMM", Font(), kTextSingleLine | kTextAlignRight);
  const PixelRect ink = Ink(edge);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.right, 30);
  // An ellipsis keeps a long line inside its box's width.
  Picture cut(200, 60, kWhite);
  text.Draw(cut.View(), {10, 10, 60, 50}, u"MMMMMMMMMMMM", Font(),
            kTextSingleLine | kTextEndEllipsis);
  EXPECT_LE(Ink(cut).right, 60);
}

// A picture composed for 200 %: the text is placed in its coordinates and drawn with the font
// of 192 DPI, not the 96-DPI glyphs at twice the place; it is measured with that font too.
TEST(Win32Text, FinerPictureGetsTheFontOfItsDpiInTheSameCoordinates) {
  Win32TextRenderer text;
  Picture one(200, 60, kWhite), two(400, 120, kWhite);
  const unsigned format = kTextSingleLine | kTextVCenter | kTextAlignCenter;
  text.Draw(one.View(), kBox, u"HMH", Font(), format);
  PictureView fine = two.View();
  fine.scale = 2.0;
  text.Draw(fine, kBox, u"HMH", Font(), format);
  const PixelRect small = Ink(one), large = Ink(two);
  ASSERT_FALSE(small.Empty());
  ASSERT_FALSE(large.Empty());
  EXPECT_NEAR(large.Height(), 2 * small.Height(), 2);
  EXPECT_NEAR(large.Width(), 2 * small.Width(), 4);
  EXPECT_NEAR((large.left + large.right) / 2, 2 * (kBox.left + kBox.right) / 2, 3);
  EXPECT_NEAR((large.top + large.bottom) / 2, 2 * (kBox.top + kBox.bottom) / 2, 3);

  // In coordinates, rounded up: about the 96-DPI size, never smaller than the drawn ink.
  const PixelSize measured = text.MeasureAt(kBox, u"HMH", Font(), format, 2.0);
  EXPECT_NEAR(measured.width, text.Measure(kBox, u"HMH", Font(), format).width, 2);
  EXPECT_GE(measured.width * 2, large.Width());
}

// The window's pixels as its device context shows them.
Picture Grab(HWND hwnd, int width, int height) {
  Picture picture(width, height, 0);
  HDC window = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(window);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
  GdiFlush();
  std::copy_n(static_cast<std::uint8_t*>(bits), picture.bits.size(), picture.bits.begin());
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, window);
  return picture;
}

Picture Pattern(int width, int height, int seed) {
  Picture picture(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.Set(x, y,
                  static_cast<std::uint32_t>(((x * 4 + seed) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 |
                                             ((x ^ y) & 0xFF)));
    }
  }
  return picture;
}

// Lets the loop run for `ms`: windows are mapped and painted meanwhile.
void Pump(EventLoop& loop, int ms) {
  const auto end = loop.NowMs() + ms;
  auto timer = loop.CreateTimer();
  bool done = false;
  timer->SetHandler([&] { done = loop.NowMs() >= end; });
  timer->SetInterval(10);
  timer->Start();
  ASSERT_TRUE(loop.WaitUntil([&] { return done; }));
}

struct ShownWindow {
  explicit ShownWindow(Win32EventLoop& loop, PixelSize size) : window(loop, L"QvTestWindow") {
    window.SetBounds({200, 200, 200 + size.width, 200 + size.height});
    view = window.CreateImageView();
  }
  [[nodiscard]] HWND Hwnd() const { return static_cast<HWND>(window.Handle()); }
  Win32FormWindow window;
  std::unique_ptr<ImageView> view;
};

TEST(Win32Window, PictureIsShownPixelForPixel) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {64, 48});
  Picture picture = Pattern(64, 48, 0);
  shown.view->SetPicture(picture.View());
  shown.window.Show();
  Pump(loop, 300);
  const Picture seen = Grab(shown.Hwnd(), 64, 48);
  EXPECT_EQ(seen.bits, picture.bits);
}

TEST(Win32Window, ShapeLeavesTheCutCornersOutOfTheWindow) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {64, 48});
  // Rounded off by 8 pixels at the top-left corner.
  const WindowRegion region{.rects = {{8, 0, 64, 8}, {0, 8, 64, 48}}, .bounds = {0, 0, 64, 48}};
  shown.window.SetShape(&region);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(shown.Hwnd(), rgn), ERROR);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_FALSE(PtInRegion(rgn, 7, 7));
  EXPECT_TRUE(PtInRegion(rgn, 8, 0));
  EXPECT_TRUE(PtInRegion(rgn, 0, 8));
  EXPECT_TRUE(PtInRegion(rgn, 63, 47));
  // Rectangular again.
  shown.window.SetShape(nullptr);
  EXPECT_EQ(GetWindowRgn(shown.Hwnd(), rgn), ERROR);
  DeleteObject(rgn);
}

// Moved to a monitor of 200 %: the window takes Windows' rectangle, its coordinates stay those
// of 96 DPI, the handler is asked for pictures of the new scale, and those show one to one
// with the shape in the new pixels.
TEST(Win32Window, DpiChangeTakesTheSuggestedRectangleAndShowsPicturesOfTheNewScale) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {64, 48});
  ASSERT_EQ(shown.window.Scale(), 1.0) << "the test desktop is not at 96 DPI";
  Picture one = Pattern(64, 48, 0);
  shown.view->SetPicture(one.View());
  shown.window.Show();
  Pump(loop, 200);

  Picture two = Pattern(128, 96, 7);
  std::vector<double> scales;
  shown.window.SetScaleHandler([&] {
    scales.push_back(shown.window.Scale());
    PictureView view = two.View();
    view.scale = shown.window.Scale();
    shown.view->SetPicture(view);
  });
  RECT suggested{300, 260, 428, 356};
  SendMessageW(shown.Hwnd(), WM_DPICHANGED, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));
  RECT now{};
  GetWindowRect(shown.Hwnd(), &now);
  EXPECT_EQ(now.left, suggested.left);
  EXPECT_EQ(now.top, suggested.top);
  EXPECT_EQ(now.right, suggested.right);
  EXPECT_EQ(now.bottom, suggested.bottom);
  EXPECT_EQ(scales, std::vector<double>{2.0});
  EXPECT_EQ(shown.window.Bounds(), (PixelRect{150, 130, 214, 178}));

  const WindowRegion corner{.rects = {{8, 0, 64, 8}, {0, 8, 64, 48}}, .bounds = {0, 0, 64, 48}};
  shown.window.SetShape(&corner);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(shown.Hwnd(), rgn), ERROR);
  EXPECT_FALSE(PtInRegion(rgn, 15, 15));
  EXPECT_TRUE(PtInRegion(rgn, 16, 0));
  EXPECT_TRUE(PtInRegion(rgn, 127, 95));
  DeleteObject(rgn);
  shown.window.SetShape(nullptr);

  Pump(loop, 300);
  EXPECT_EQ(Grab(shown.Hwnd(), 128, 96).bits, two.bits);
  shown.view->Move({10, 5});
  EXPECT_EQ(shown.view->Position(), (PixelPoint{10, 5}));
  POINT origin{0, 0};
  MapWindowPoints(GetWindow(shown.Hwnd(), GW_CHILD), shown.Hwnd(), &origin, 1);
  EXPECT_EQ(origin.x, 20);
  EXPECT_EQ(origin.y, 10);
}

TEST(Win32Window, NestedWaitKeepsPainting) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {64, 48});
  Picture picture = Pattern(64, 48, 0);
  const Picture changed = Pattern(64, 48, 77);
  shown.view->SetPicture(picture.View());
  shown.window.Show();
  Pump(loop, 200);
  // Inside a handler (as the acknowledgement wait runs) the picture changes and a nested wait
  // runs: the window must show the change before the outer handler returns.
  auto timer = loop.CreateTimer();
  Picture seen(1, 1, 0);
  bool ran = false;
  timer->SetHandler([&] {
    timer->Stop();
    picture.bits = changed.bits;
    shown.view->Changed({0, 0, 64, 48});
    Pump(loop, 200);
    seen = Grab(shown.Hwnd(), 64, 48);
    ran = true;
  });
  timer->SetInterval(1);
  timer->Start();
  ASSERT_TRUE(loop.WaitUntil([&] { return ran; }));
  EXPECT_EQ(seen.bits, changed.bits);
}

TEST(Win32Window, ModalRunEndsWithItsResultOrTheClosedResult) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {32, 32});
  auto timer = loop.CreateTimer();
  timer->SetHandler([&] {
    timer->Stop();
    shown.window.EndModal(7);
  });
  timer->SetInterval(50);
  timer->Start();
  EXPECT_EQ(shown.window.RunModal(-1), 7);
  EXPECT_FALSE(shown.window.Visible());
  // Closed by the desktop instead.
  timer->SetHandler([&] {
    timer->Stop();
    PostMessageW(shown.Hwnd(), WM_CLOSE, 0, 0);
  });
  timer->Start();
  EXPECT_EQ(shown.window.RunModal(-1), -1);
}

// Windows' own modal loops: a menu (#32768) or a dialog of this thread (#32770), as message
// boxes and the common file dialogs are.
BOOL CALLBACK FindThreadDialog(HWND hwnd, LPARAM found) {
  wchar_t name[16]{};
  GetClassNameW(hwnd, name, 16);
  if (std::wstring(name) == L"#32770" && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND ThreadDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindThreadDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool SystemModalOpen() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return (menu != nullptr && IsWindowVisible(menu)) || ThreadDialog() != nullptr;
}

void EndSystemModal() {
  EndMenu();
  if (HWND dialog = ThreadDialog(); dialog != nullptr) {
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// Ends the modal loop when the loop under test could not, so that a failing test ends.
bool watchdogClosed = false;
void CALLBACK Watchdog(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  watchdogClosed = true;
  EndSystemModal();
}

// While a menu, a message box or a file dialog is open, the loop's timers fire and tasks
// posted from another thread run (the device's reports and the tool's requests arrive so);
// the loop's own timer closes the modal loop once both were seen inside it.
TEST(Win32EventLoop, TimersAndPostsRunInsideTheSystemsModalLoops) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {64, 48});
  shown.window.Show();
  Pump(loop, 100);
  Win32PopupMenu menu;
  (void)menu.AddEntry(kMenuRoot, "LOAD PROFILE");
  Win32FileDialogs dialogs(shown.window.Handle());
  FileDialogOptions profiles;
  profiles.filter = "Profile|*.pro";
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"popup menu", [&] { (void)menu.Popup(220, 220); }},
      {"message box", [] { Win32MessageBox().Show("Please wait"); }},
      {"file dialog", [&] { (void)dialogs.ChooseOpen(profiles); }},
  };
  for (const Case& c : cases) {
    bool postedRanInside = false;
    int ticksInside = 0;
    bool closedByLoop = false;
    auto closer = loop.CreateTimer();
    closer->SetInterval(50);
    closer->SetHandler([&] {
      if (!SystemModalOpen()) return;
      ++ticksInside;
      if (ticksInside >= 3 && postedRanInside) {
        closer->Stop();
        closedByLoop = true;
        EndSystemModal();
      }
    });
    closer->Start();
    std::thread device([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      loop.Post([&] { postedRanInside = SystemModalOpen(); });
    });
    watchdogClosed = false;
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 8000, Watchdog);
    c.open();
    KillTimer(nullptr, watchdog);
    device.join();
    Pump(loop, 50);  // the post, should it come only now
    EXPECT_TRUE(postedRanInside) << c.name << ": a post waited for the modal loop to end";
    EXPECT_GE(ticksInside, 3) << c.name << ": the loop's timer stood still";
    EXPECT_TRUE(closedByLoop && !watchdogClosed) << c.name;
  }
}

void Type(const Win32NativeEdit& edit, const std::wstring& keys) {
  for (wchar_t ch : keys) SendMessageW(static_cast<HWND>(edit.Handle()), WM_CHAR, ch, 1);
}

TEST(Win32Edit, LengthLimitAndCharacterFilterHoldForTypingAndPaste) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {200, 40});
  Win32NativeEdit edit(shown.window);
  edit.SetGeometry({0, 0, 200, 24});
  edit.SetVisible(true);
  int changes = 0;
  edit.SetChangeHandler([&] { ++changes; });
  edit.SetMaxLength(5);
  Type(edit, L"abcdefgh");
  EXPECT_EQ(edit.Text(), "abcde");
  EXPECT_GT(changes, 0);

  edit.SetText("");
  edit.SetMaxLength(10);
  edit.SetCharacterFilter([](char32_t ch) { return ch >= U'0' && ch <= U'9'; });
  Type(edit, L"a1b2");
  EXPECT_EQ(edit.Text(), "12");
  // Backspace is an editing command, not a character the filter sees.
  Type(edit, L"\b");
  EXPECT_EQ(edit.Text(), "1");

  const std::wstring clip = L"x34y567890123";
  ASSERT_TRUE(OpenClipboard(static_cast<HWND>(edit.Handle())));
  EmptyClipboard();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (clip.size() + 1) * sizeof(wchar_t));
  std::copy_n(clip.c_str(), clip.size() + 1, static_cast<wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
  SendMessageW(static_cast<HWND>(edit.Handle()), EM_SETSEL, 1, 1);
  SendMessageW(static_cast<HWND>(edit.Handle()), WM_PASTE, 0, 0);
  // Letters dropped, then cut at the limit.
  EXPECT_EQ(edit.Text(), "1345678901");
}

// An edit reads its alignment only when made: the centred field is a new control that keeps
// what was set before, and its text stands in the middle.
TEST(Win32Edit, CentredFieldIsMadeAgainWithItsLimitTextAndFont) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {200, 40});
  Win32NativeEdit edit(shown.window);
  edit.SetGeometry({0, 0, 200, 24});
  edit.SetFont("Tahoma", 12);
  edit.SetMaxLength(3);
  edit.SetText("7");
  edit.SetCentered(true);
  edit.SetVisible(true);
  const HWND hwnd = static_cast<HWND>(edit.Handle());
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_CENTER, 0);
  EXPECT_EQ(edit.Text(), "7");
  EXPECT_EQ(edit.Geometry(), (PixelRect{0, 0, 200, 24}));
  EXPECT_NE(SendMessageW(hwnd, WM_GETFONT, 0, 0), 0);
  const LRESULT at = SendMessageW(hwnd, EM_POSFROMCHAR, 0, 0);
  EXPECT_GT(static_cast<short>(LOWORD(at)), 70) << "the text starts at the left";
  Type(edit, L"12345");
  EXPECT_EQ(edit.Text().size(), 3u) << "the limit was lost";
}

// A key pressed while the keyboard is in one of the window's controls, as Windows queues it.
void PressKey(Win32EventLoop& loop, WPARAM key) {
  HWND focus = GetFocus();
  ASSERT_NE(focus, nullptr);
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  Pump(loop, 100);
}

// In an edit, Tab moves to the window's next edit, and Return and Escape are the window's OK
// and Cancel, as in the profile dialog's name field.
TEST(Win32Edit, TabMovesOnAndReturnAndEscapeReachTheWindow) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {200, 60});
  Win32NativeEdit name(shown.window), path(shown.window);
  name.SetGeometry({0, 0, 200, 24});
  path.SetGeometry({0, 30, 200, 54});
  name.SetVisible(true);
  path.SetVisible(true);
  std::vector<DialogKey> keys;
  shown.window.SetDialogKeyHandler([&](DialogKey key) { keys.push_back(key); });
  shown.window.Show();
  ASSERT_TRUE(shown.window.BringToForeground());
  name.Focus(false);
  Pump(loop, 200);
  ASSERT_TRUE(name.HasFocus());

  PressKey(loop, VK_TAB);
  EXPECT_TRUE(path.HasFocus()) << "Tab left the focus where it was";
  PressKey(loop, VK_TAB);
  EXPECT_TRUE(name.HasFocus()) << "Tab does not come round to the first edit";
  Type(name, L"Arena");
  PressKey(loop, VK_RETURN);
  PressKey(loop, VK_ESCAPE);
  EXPECT_EQ(keys, (std::vector<DialogKey>{DialogKey::Confirm, DialogKey::Cancel}));
  EXPECT_EQ(name.Text(), "Arena") << "a dialog key was typed into the field";
}

// A key field given the focus before its window shows has it once the window is up, and gets
// it back when the window is activated again after another one.
TEST(Win32Edit, FocusGivenBeforeShowingHoldsAfterShowingAndReactivation) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {200, 40});
  Win32NativeEdit edit(shown.window);
  edit.SetGeometry({0, 0, 200, 24});
  edit.SetVisible(true);
  EXPECT_TRUE(edit.Visible()) << "visible in its window, though the window is not shown yet";
  edit.Focus(false);
  shown.window.Show();
  ASSERT_TRUE(shown.window.BringToForeground());
  Pump(loop, 300);
  EXPECT_TRUE(edit.HasFocus());

  ShownWindow other(loop, {40, 40});
  other.window.Show();
  ASSERT_TRUE(other.window.BringToForeground());
  Pump(loop, 300);
  EXPECT_FALSE(edit.HasFocus());
  ASSERT_TRUE(shown.window.BringToForeground());
  Pump(loop, 300);
  EXPECT_TRUE(edit.HasFocus());
}

// The plain message box shows the text whole and returns when it is answered.
TEST(Win32MessageBox, ShowsTheTextAndReturnsOnOk) {
  std::atomic<bool> answered{false};
  std::wstring seen;
  std::thread answerer([&] {
    for (int i = 0; i < 200 && !answered; ++i) {
      HWND box = FindWindowW(L"#32770", nullptr);
      DWORD process = 0;
      if (box != nullptr) GetWindowThreadProcessId(box, &process);
      if (box != nullptr && process == GetCurrentProcessId()) {
        std::wstring text(256, L'\0');
        // The message's static control has the id 0xFFFF in the system's message boxes.
        text.resize(static_cast<std::size_t>(
            GetDlgItemTextW(box, 0xFFFF, text.data(), static_cast<int>(text.size()))));
        // The box is found while it is still being made, before its text is there.
        if (text.empty()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          continue;
        }
        seen = text;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        answered = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  Win32MessageBox().Show("No Skin Files!!");
  answerer.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(seen, L"No Skin Files!!");
}

// The icon is added again when the shell says it restarted (TaskbarCreated): a restarted
// shell has forgotten every icon.
TEST(Win32Tray, IconIsAddedAgainWhenTheShellRestarts) {
  Win32EventLoop loop;
  Win32TrayIcon tray;
  if (!tray.HostAvailable()) QV_NEEDS("no tray host on this desktop");
  tray.SetHint("qv217r test");
  tray.SetVisible(true);
  ASSERT_TRUE(tray.Visible());
  HWND owner = FindWindowW(L"QvTrayIcon", nullptr);
  ASSERT_NE(owner, nullptr);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = 1;
  data.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data)) << "the icon is in the tray";
  // What a shell restart does: the icon is gone behind the program's back.
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  ASSERT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data)) << "the icon left the tray";
  SendMessageW(owner, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data)) << "the icon was not added again";
  EXPECT_TRUE(tray.Visible());
}

// A shell that refuses the first NIM_ADD (Explorer still starting at logon): the icon is
// offered again until the shell takes it. The refusal is made here by an icon of the same
// window and id already in the tray, which the shell does not add twice.
TEST(Win32Tray, IconRefusedAtFirstIsOfferedAgainUntilTaken) {
  Win32EventLoop loop;
  Win32TrayIcon tray;
  if (!tray.HostAvailable()) QV_NEEDS("a tray host on this desktop");
  HWND owner = FindWindowW(L"QvTrayIcon", nullptr);
  ASSERT_NE(owner, nullptr);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  tray.SetHint("qv217r test");
  tray.SetVisible(true);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  ASSERT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data)) << "no icon left in the tray";
  bool inTray = false;
  auto poll = loop.CreateTimer();
  poll->SetInterval(100);
  poll->SetHandler([&] {
    data.uFlags = NIF_TIP;
    inTray = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  });
  poll->Start();
  const auto start = loop.NowMs();
  ASSERT_TRUE(loop.WaitUntil([&] { return inTray || loop.NowMs() - start > 5000; }));
  EXPECT_TRUE(inTray) << "the refused icon was not offered again";
}

// The shell's notifications for the icon, as the shell sends them (the callback message the
// icon was added with, the mouse message in lParam): a double click runs its handler, the right
// button opens the menu, and nothing runs while the icon takes no clicks.
bool menuSeen = false;
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND menu = FindWindowW(L"#32768", nullptr);
  menuSeen = menu != nullptr && IsWindowVisible(menu);
  EndMenu();
}

TEST(Win32Tray, ShellNotificationsRunTheHandlersAndOpenTheMenu) {
  Win32EventLoop loop;
  Win32TrayIcon tray;
  if (!tray.HostAvailable()) QV_NEEDS("no tray host on this desktop");
  Win32PopupMenu menu;
  (void)menu.AddEntry(kMenuRoot, "Control panel");
  tray.SetMenu(&menu);
  tray.SetVisible(true);
  int doubleClicks = 0;
  tray.SetDoubleClickHandler([&] { ++doubleClicks; });
  HWND owner = FindWindowW(L"QvTrayIcon", nullptr);
  ASSERT_NE(owner, nullptr);
  const UINT callback = WM_APP + 1;  // the icon's uCallbackMessage
  SendMessageW(owner, callback, 1, WM_LBUTTONDBLCLK);
  EXPECT_EQ(doubleClicks, 1);

  tray.SetMouseEnabled(false);
  SendMessageW(owner, callback, 1, WM_LBUTTONDBLCLK);
  EXPECT_EQ(doubleClicks, 1) << "a click while the icon takes none ran the handler";
  tray.SetMouseEnabled(true);

  menuSeen = false;
  SetTimer(nullptr, 0, 300, CloseMenu);
  SendMessageW(owner, callback, 1, WM_RBUTTONUP);
  EXPECT_TRUE(menuSeen) << "the right button opened no menu";
}

// The open menu as the screen shows it: its rows, where the ink of each row's text starts, and,
// once the pointer rests on the second row, whether its highlight reaches both ends.
struct MenuSeen {
  std::vector<RECT> rows;
  std::vector<int> inkStart;  // screen x of the first pixel that is not the menu's background
  bool highlightLeft = false;
  bool highlightRight = false;
};
MenuSeen menuSeenRows;

HMENU OpenMenu() {
  HWND window = FindWindowW(L"#32768", nullptr);
  return window != nullptr ? reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0))
                           : nullptr;
}

void CALLBACK ReadHighlight(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  const RECT& row = menuSeenRows.rows[1];
  HDC screen = GetDC(nullptr);
  const int middle = (row.top + row.bottom) / 2;
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // Clear of the submenu arrow that is drawn over the right end.
  menuSeenRows.highlightLeft = GetPixel(screen, row.left + 1, middle) == highlight;
  menuSeenRows.highlightRight = GetPixel(screen, row.right - 20, middle) == highlight;
  ReleaseDC(nullptr, screen);
  EndMenu();
}

void CALLBACK ReadMenuRows(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HMENU menu = OpenMenu();
  HDC screen = GetDC(nullptr);
  const COLORREF background = GetSysColor(COLOR_MENU);
  for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
    RECT row{};
    if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &row)) continue;
    menuSeenRows.rows.push_back(row);
    int ink = row.right;
    for (int y = row.top; y < row.bottom; ++y) {
      for (int x = row.left; x < ink; ++x) {
        if (GetPixel(screen, x, y) != background) ink = x;
      }
    }
    menuSeenRows.inkStart.push_back(ink);
  }
  ReleaseDC(nullptr, screen);
  if (menuSeenRows.rows.size() < 2) {
    EndMenu();
    return;
  }
  const RECT& second = menuSeenRows.rows[1];
  SetCursorPos((second.left + second.right) / 2, (second.top + second.bottom) / 2);
  SetTimer(nullptr, 0, 300, ReadHighlight);
}

// A measured menu (the button menu): the rows that open submenus are as high as the entries
// beside them, whatever height the system gives its own rows, their text starts where the
// entries' does, and their highlight spans the row.
TEST(Win32PopupMenu, SubmenuRowsAreDrawnAsTheMeasuredEntriesBesideThem) {
  Win32EventLoop loop;
  ShownWindow shown(loop, {64, 48});
  shown.window.Show();
  (void)shown.window.BringToForeground();
  Win32PopupMenu menu;
  const int entry = menu.AddEntry(kMenuRoot, "Left Click");
  const int media = menu.AddSubMenu(kMenuRoot, "Multimedia");
  (void)menu.AddEntry(media, "Play");
  const int edit = menu.AddSubMenu(kMenuRoot, "Edit");
  (void)menu.AddEntry(edit, "Copy");
  const auto measure = [](int, MenuItemSize proposed) {
    return MenuItemSize{std::max(proposed.width, 120), 19};
  };
  for (int id : {entry, media, edit}) menu.SetMeasure(id, measure);
  menuSeenRows = {};
  SetCursorPos(10, 10);
  SetTimer(nullptr, 0, 300, ReadMenuRows);
  (void)menu.Popup(250, 250);
  ASSERT_EQ(menuSeenRows.rows.size(), 3u) << "the menu was not seen";
  for (const RECT& row : menuSeenRows.rows) {
    EXPECT_EQ(row.bottom - row.top, 19);
    EXPECT_GE(row.right - row.left, 120);
  }
  EXPECT_NEAR(menuSeenRows.inkStart[2] - menuSeenRows.rows[2].left,
              menuSeenRows.inkStart[0] - menuSeenRows.rows[0].left, 1)
      << "the submenu row's text is indented more than the entry's";
  EXPECT_TRUE(menuSeenRows.highlightLeft);
  EXPECT_TRUE(menuSeenRows.highlightRight);
}

// Logoff as Windows tells of it: the question is answered yes at once, and the handler runs
// inside WM_ENDSESSION, once, only when the session really ends.
TEST(Win32SessionEnd, QuestionIsAnsweredAtOnceAndTheEndRunsTheHandlerOnce) {
  const auto session = Win32SessionEnd::Create();
  ASSERT_NE(session, nullptr);
  HWND window = static_cast<HWND>(session->Window());
  int ended = 0;
  session->SetEndHandler([&] { ++ended; });
  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_EQ(ended, 0) << "a cancelled logoff ran the handler";
  SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(ended, 1);
}

// The captions of this thread's windows that the taskbar lists: visible top-level windows that
// are unowned and no tool windows, or that ask for a button.
std::vector<std::wstring> TaskbarCaptions() {
  std::vector<std::wstring> captions;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM list) -> BOOL {
        const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        const bool listed = (ex & WS_EX_APPWINDOW) != 0 ||
                            (GetWindow(hwnd, GW_OWNER) == nullptr && (ex & WS_EX_TOOLWINDOW) == 0);
        if (IsWindowVisible(hwnd) && listed) {
          wchar_t text[128] = {};
          GetWindowTextW(hwnd, text, 128);
          reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(text);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&captions));
  return captions;
}

// Lets the loop run until `done` holds, for at most two seconds (Wine maps and minimizes
// windows through the X server, late on a busy machine); whether it held.
bool PumpUntil(EventLoop& loop, const std::function<bool()>& done) {
  for (int waited = 0; waited < 2000 && !done(); waited += 20) Pump(loop, 20);
  return done();
}

// The main window keeps the caption a second start finds it by; the taskbar shows the
// application's title, only while the window is open, and a minimize leaves the button there.
TEST(Win32TaskbarButton, ReadsTheTitleAndFollowsTheMainWindow) {
  Win32EventLoop loop;
  const auto button = Win32TaskbarButton::Create(L"Application title");
  ASSERT_NE(button, nullptr);
  ShownWindow shown(loop, {64, 48});
  button->Carry(shown.window);
  shown.window.SetTitle("internal caption");
  int closes = 0;
  shown.window.SetCloseHandler([&] { return ++closes > 0; });
  EXPECT_TRUE(TaskbarCaptions().empty());
  const std::vector<std::wstring> titleOnly{L"Application title"};

  shown.window.Show();
  EXPECT_TRUE(PumpUntil(loop, [&] { return TaskbarCaptions() == titleOnly; }))
      << "the open window's taskbar lists " << TaskbarCaptions().size() << " captions";

  shown.window.Minimize();
  HWND buttonWindow = static_cast<HWND>(button->Window());
  EXPECT_TRUE(PumpUntil(loop, [&] { return !IsWindowVisible(shown.Hwnd()); }))
      << "the minimized program's window stayed";
  EXPECT_TRUE(IsIconic(buttonWindow));
  EXPECT_EQ(TaskbarCaptions(), titleOnly);

  shown.window.Show();
  EXPECT_TRUE(PumpUntil(loop, [&] { return IsWindowVisible(shown.Hwnd()) != FALSE; }));
  EXPECT_FALSE(IsIconic(buttonWindow));
  EXPECT_FALSE(IsIconic(shown.Hwnd()));

  // Closed from the taskbar: as the window's own close, which hides it to the tray here.
  SendMessageW(buttonWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil(loop, [&] { return closes == 1; }));
  EXPECT_FALSE(IsWindowVisible(shown.Hwnd()));
  EXPECT_TRUE(TaskbarCaptions().empty());
}

InstanceIdentity TestIdentity() {
  const std::wstring unique = std::to_wstring(GetCurrentProcessId());
  return {.semaphore = L"qv217r test semaphore " + unique,
          .windowClass = L"QvTestInstance",
          .caption = L"qv217r test instance " + unique,
          .pipe = "qv217r-test-" + std::to_string(GetCurrentProcessId())};
}

TEST(Win32Instance, SemaphoreClaimsAndMessagesWithBothTagsArrive) {
  constexpr InstanceTags kTags{.tag16 = 0x1234, .tag32 = 0x89ABCDEF};
  Win32EventLoop loop;
  Win32InstanceChannel first(loop, TestIdentity(), kTags);
  Win32InstanceChannel second(loop, TestIdentity(), kTags);
  ASSERT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  EXPECT_EQ(first.TryBecomePrimary(), InstanceClaim::Primary);
  EXPECT_EQ(second.TryBecomePrimary(), InstanceClaim::OtherRunning);
  // Claimed, but no window listens yet.
  EXPECT_FALSE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));

  Win32FormWindow window(loop, TestIdentity().windowClass);
  window.SetTitle(Utf8FromWide(TestIdentity().caption));
  first.AttachWindow(window);
  std::vector<int> received;
  first.SetMessageHandler([&](const InstanceMessage& m) { received.push_back(m.number); });
  ASSERT_TRUE(first.Listen());
  EXPECT_TRUE(second.Send(kInstanceMessageShow, kTags.tag16, kTags.tag32));
  EXPECT_TRUE(second.Send(kInstanceMessageClose, kTags.tag16, 0x1));  // wrong tag: ignored
  EXPECT_TRUE(second.Send(kInstanceMessageClose, kTags.tag16, kTags.tag32));
  Pump(loop, 200);
  EXPECT_EQ(received, (std::vector<int>{kInstanceMessageShow, kInstanceMessageClose}));

  first.Release();
  Win32InstanceChannel third(loop, TestIdentity(), kTags);
  EXPECT_EQ(third.TryBecomePrimary(), InstanceClaim::Primary);
}

// The tool's request, handed over from another thread while the loop runs.
std::optional<InstanceReply> Request(Win32EventLoop& loop, const InstanceMessage& request) {
  std::optional<InstanceReply> reply;
  std::atomic<bool> done{false};
  std::thread tool([&] {
    reply = HandToRunningApp(TestIdentity().pipe, TestIdentity().windowClass,
                             TestIdentity().caption, request, 5000);
    done = true;
  });
  auto poll = loop.CreateTimer();
  poll->SetHandler([] {});
  poll->SetInterval(10);
  poll->Start();
  (void)loop.WaitUntil([&] { return done.load(); });
  tool.join();
  return reply;
}

TEST(Win32Instance, ToolRequestsAreAnsweredOnTheLoopOverThePipe) {
  constexpr InstanceTags kTags{.tag16 = 0x1234, .tag32 = 0x89ABCDEF};
  Win32EventLoop loop;
  const InstanceMessage apply{.number = kInstanceRequestApply, .tags = kTags, .argument = 3};
  // Nobody listens: the tool works alone.
  EXPECT_FALSE(Request(loop, apply).has_value());

  Win32InstanceChannel primary(loop, TestIdentity(), kTags);
  ASSERT_EQ(primary.TryBecomePrimary(), InstanceClaim::Primary);
  Win32FormWindow window(loop, TestIdentity().windowClass);
  window.SetTitle(Utf8FromWide(TestIdentity().caption));
  primary.AttachWindow(window);
  const DWORD loopThread = GetCurrentThreadId();
  bool onLoop = false;
  std::string path;
  primary.SetRequestHandler([&](const InstanceMessage& m) {
    onLoop = GetCurrentThreadId() == loopThread;
    path = m.path;
    return InstanceReply{.status = 0, .text = "slot " + std::to_string(m.argument)};
  });
  ASSERT_TRUE(primary.Listen());
  const auto answered = Request(loop, apply);
  ASSERT_TRUE(answered.has_value());
  EXPECT_EQ(answered->status, 0);
  EXPECT_EQ(answered->text, "slot 3");
  EXPECT_TRUE(onLoop);
  // A request that names a file brings it whole; the next one names none.
  const std::string file = "C:\\Users\\J\xC3\xB8rn\\mine.pro";
  const auto imported =
      Request(loop, {.number = kInstanceRequestImport, .tags = kTags, .argument = 2, .path = file});
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(imported->text, "slot 2");
  EXPECT_EQ(path, file);
  ASSERT_TRUE(Request(loop, apply).has_value());
  EXPECT_TRUE(path.empty());
  // Other tags: refused without asking the handler; a second request is served as well.
  onLoop = false;
  const auto refused = Request(loop, {.number = kInstanceRequestApply, .tags = {}, .argument = 1});
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->status, 0);
  EXPECT_FALSE(onLoop);

  // Tools at once, and one right after another: each finds the pipe listening and is answered.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::optional<InstanceReply>> replies(4);
    std::atomic<int> finished{0};
    std::vector<std::thread> tools;
    for (int i = 0; i < 4; ++i) {
      tools.emplace_back([&, i] {
        replies[static_cast<std::size_t>(i)] = HandToRunningApp(
            TestIdentity().pipe, TestIdentity().windowClass, TestIdentity().caption,
            {.number = kInstanceRequestApply, .tags = kTags, .argument = i + 1}, 5000);
        ++finished;
        loop.Post([] {});  // wakes the wait below
      });
    }
    ASSERT_TRUE(loop.WaitUntil([&] { return finished.load() == 4; }));
    for (auto& tool : tools) tool.join();
    for (int i = 0; i < 4; ++i) {
      const auto& reply = replies[static_cast<std::size_t>(i)];
      ASSERT_TRUE(reply.has_value()) << "tool " << i << " found no pipe, round " << round;
      EXPECT_EQ(reply->text, "slot " + std::to_string(i + 1));
    }
  }
  primary.Release();
  EXPECT_FALSE(Request(loop, apply).has_value());
}

// A pipe of the name made before the application listens: the application says so, and the
// tool, finding a pipe that the application's window does not serve, refuses rather than work
// beside it.
TEST(Win32Instance, TakenPipeNameIsReportedAndTheToolRefuses) {
  constexpr InstanceTags kTags{.tag16 = 0x1234, .tag32 = 0x89ABCDEF};
  Win32EventLoop loop;
  const UniqueHandle squatter(CreateNamedPipeW(InstancePipeName(TestIdentity().pipe).c_str(),
                                               PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 512, 512, 0,
                                               nullptr));
  ASSERT_TRUE(squatter.Valid());
  Win32InstanceChannel primary(loop, TestIdentity(), kTags);
  ASSERT_EQ(primary.TryBecomePrimary(), InstanceClaim::Primary);
  Win32FormWindow window(loop, TestIdentity().windowClass);
  primary.AttachWindow(window);
  std::vector<std::string> told;
  primary.SetDiagnostic([&](const std::string& line) { told.push_back(line); });
  EXPECT_FALSE(primary.Listen());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("taken"), std::string::npos) << told[0];

  // No window of the application serves the squatter's pipe.
  const auto refused =
      Request(loop, {.number = kInstanceRequestApply, .tags = kTags, .argument = 3});
  ASSERT_TRUE(refused.has_value()) << "the tool would work beside the application";
  EXPECT_NE(refused->status, 0);
  EXPECT_NE(refused->text.find("another program"), std::string::npos) << refused->text;
}

TEST(Win32Shell, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* address;
    bool web;
  };
  const Case cases[] = {{"https://example.com/x", true}, {"HTTP://example.com", true},
                        {"mailto:a@example.com", true},  {"https://", false},
                        {"file:///C:/Windows", false},   {"C:\\Windows\\notepad.exe", false},
                        {"javascript:alert(1)", false},  {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
  Win32Shell shell;
  EXPECT_FALSE(shell.OpenAddress("C:\\Windows\\notepad.exe"));
}

TEST(Win32FileDialogs, FilterBecomesTheDoubleNullListWithProgramsInTheFirstPair) {
  FileDialogOptions options;
  options.filter = "Gaming Mouse Profile|*.pro|All|*.*";
  EXPECT_EQ(DialogFilter(options), std::wstring(L"Gaming Mouse Profile\0*.pro\0All\0*.*\0\0", 36));
  options.executablesInFirstFilter = true;
  options.filter = "Programs|*.lnk";
  EXPECT_EQ(DialogFilter(options),
            std::wstring(L"Programs\0*.lnk;*.exe;*.com;*.bat;*.cmd\0\0", 40));
  EXPECT_TRUE(DialogFilter({}).empty());
}

}  // namespace
}  // namespace qv::win32
