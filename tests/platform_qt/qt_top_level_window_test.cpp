/*
 * Tests the Qt top-level window and the image views, cursor and keys that work with it. A test
 * typically gives a window its bounds, places an image view over a caller-owned Picture, shows the
 * window, and reads the result back with grab() or through the widget's mask, size limits and
 * native window handle. Image view tests cover pixel exactness, mouse events in picture
 * coordinates, lifetime against the window and hit-testing under the cursor. Window tests cover
 * shape regions, alpha edges, fixed size, transient parents, system moves, modal runs, dialog keys
 * and the disabled cursor.
 */
#include "platform/qt/qt_top_level_window.h"

#include <QCursor>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/qt/qt_cursor.h"

#include <memory>
#include <tuple>
#include <vector>

namespace qv {
namespace {

// A 24-bit picture with rows padded to 4 bytes, every pixel different.
struct Picture {
  // The stride rounds each row up to a multiple of 4 bytes: a width of 7 gives 21 pixel bytes and
  // a stride of 24. The padding stays zero, and every pixel is set from Pattern.
  Picture(int w, int h) : width(w), height(h), stride((w * 3 + 3) & ~3), bits(stride * h, 0) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Set(x, y, Pattern(x, y));
    }
  }
  // qRgb gives full alpha, which is why grabbed pixels are compared either with alpha masked off
  // or against Pattern OR'd with 0xFF000000.
  static QRgb Pattern(int x, int y) { return qRgb(20 * x + 5, 30 * y + 7, (x * y * 11) & 0xFF); }
  // Bytes are stored blue, green, red, the order the picture views are read in.
  void Set(int x, int y, QRgb rgb) {
    std::uint8_t* p = bits.data() + y * stride + x * 3;
    p[0] = static_cast<std::uint8_t>(qBlue(rgb));
    p[1] = static_cast<std::uint8_t>(qGreen(rgb));
    p[2] = static_cast<std::uint8_t>(qRed(rgb));
  }
  PictureView View() {
    return {.bits = bits.data(), .width = width, .height = height, .stride = stride};
  }

  int width;
  int height;
  int stride;
  std::vector<std::uint8_t> bits;
};

TEST(QtImageView, shows_the_exact_pixels_of_the_callers_buffer) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 0, .top = 0, .right = 24, .bottom = 16});
  Picture picture(7, 5);  // 21 bytes of pixels, 24 per row
  auto view = window.CreateImageView();
  view->SetPicture(picture.View());
  view->Move({.x = 2, .y = 3});
  window.Show();
  EXPECT_EQ(view->Position(), (PixelPoint{.x = 2, .y = 3}));

  // The picture's pixel (x, y) must appear at window pixel (2 + x, 3 + y), offset by the view's
  // position; alpha is masked off before comparing.
  QImage shown = window.Widget()->grab().toImage();
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      ASSERT_EQ(shown.pixel(2 + x, 3 + y) & 0xFFFFFF, Picture::Pattern(x, y) & 0xFFFFFF)
          << x << "," << y;
    }
  }

  // The view wraps the buffer: a change shows without handing the picture over again.
  picture.Set(6, 4, qRgb(1, 2, 3));
  // Only the touched 1x1 rectangle is marked; the new colour must then show at (6 + 2, 4 + 3) =
  // (8, 7).
  view->Changed({.left = 6, .top = 4, .right = 7, .bottom = 5});
  shown = window.Widget()->grab().toImage();
  EXPECT_EQ(shown.pixel(8, 7) & 0xFFFFFF, qRgb(1, 2, 3) & 0xFFFFFF);
}

TEST(QtImageView, delivers_press_move_and_release_in_picture_coordinates) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 0, .top = 0, .right = 40, .bottom = 40});
  Picture picture(20, 20);
  auto view = window.CreateImageView();
  view->SetPicture(picture.View());
  view->Move({.x = 10, .y = 10});
  window.Show();
  using Event = std::tuple<ImageMouseEvent, int, int, bool>;
  std::vector<Event> events;
  view->SetMouseHandler(
      [&](ImageMouseEvent e, int x, int y, bool down) { events.emplace_back(e, x, y, down); });

  // The cast reaches the view's Qt widget so QTest can send events to it directly; positions are
  // widget-local, which here are picture coordinates.
  auto* surface = static_cast<QtImageView*>(view.get())->Widget();
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(3, 4));
  QTest::mouseMove(surface, QPoint(5, 6));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(7, 8));

  // More than three events are allowed, so only the first, the second-to-last and the last are
  // pinned.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), Event(ImageMouseEvent::Down, 3, 4, true));
  EXPECT_EQ(events[events.size() - 2], Event(ImageMouseEvent::Move, 5, 6, true));
  // Down and Move carry true while the button is held; the release carries false.
  EXPECT_EQ(events.back(), Event(ImageMouseEvent::Up, 7, 8, false));

  // An empty handler stops delivery: after another click the last recorded event is still the
  // earlier release.
  view->SetMouseHandler({});
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(events.back(), Event(ImageMouseEvent::Up, 7, 8, false));
}

// A press and its release posted together: each carries its own button state, whatever the
// application's record of the buttons says once both are handled.
TEST(QtImageView, batched_press_and_release_carry_their_own_button_state) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 0, .top = 0, .right = 40, .bottom = 40});
  Picture picture(20, 20);
  auto view = window.CreateImageView();
  view->SetPicture(picture.View());
  window.Show();
  std::vector<bool> downs;
  view->SetMouseHandler([&](ImageMouseEvent, int, int, bool down) { downs.push_back(down); });
  auto* surface = static_cast<QtImageView*>(view.get())->Widget();
  const QPointF at(4, 4);
  const QPointF global = surface->mapToGlobal(at);
  // Five clicks make ten events, all posted before any is processed; the alternating pattern
  // expected below shows that each event's own button state was passed on.
  for (int click = 0; click < 5; ++click) {
    QCoreApplication::postEvent(surface, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                         Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(surface, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                         Qt::LeftButton, Qt::NoButton, {}));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(downs,
            (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
  // Once the whole batch is handled the application records the left button as up.
  EXPECT_FALSE(QGuiApplication::mouseButtons() & Qt::LeftButton);
}

TEST(QtImageView, may_outlive_its_window) {
  auto window = std::make_unique<QtTopLevelWindow>();
  auto view = window->CreateImageView();
  // QPointer clears itself when the widget is deleted, so the test can see the deletion without
  // touching freed memory.
  const QPointer<QWidget> surface = static_cast<QtImageView*>(view.get())->Widget();
  ASSERT_FALSE(surface.isNull());
  // Destroying the window deletes the view's widget, after which the view's Widget() returns null.
  window.reset();
  EXPECT_TRUE(surface.isNull()) << "the window takes the view's widget with it";
  EXPECT_EQ(static_cast<QtImageView*>(view.get())->Widget(), nullptr);
  view.reset();  // must not free it again

  // The other way round the view takes its widget out of the window.
  QtTopLevelWindow kept;
  auto shortLived = kept.CreateImageView();
  const QPointer<QWidget> removed = static_cast<QtImageView*>(shortLived.get())->Widget();
  // Destroying the view first removes and deletes its widget while the window lives on.
  shortLived.reset();
  EXPECT_TRUE(removed.isNull());
}

TEST(QtImageView, is_under_the_cursor_only_where_it_shows) {
  QtTopLevelWindow window;
  // The window's top left is at screen (100, 100) and the view at (10, 10) within it, so the 20x20
  // picture covers screen pixels 110 to 129.
  window.SetBounds({.left = 100, .top = 100, .right = 160, .bottom = 160});
  Picture picture(20, 20);
  auto view = window.CreateImageView();
  view->SetPicture(picture.View());
  view->Move({.x = 10, .y = 10});
  window.Show();
  QtCursor cursor;

  // (115, 115) is inside the view; (105, 105) is on the window above and left of the view; (10,
  // 10) is off the window altogether.
  QCursor::setPos(115, 115);
  EXPECT_EQ(cursor.Position(), (PixelPoint{.x = 115, .y = 115}));
  EXPECT_TRUE(view->UnderCursor());
  QCursor::setPos(105, 105);  // on the window, beside the view
  EXPECT_FALSE(view->UnderCursor());
  QCursor::setPos(10, 10);  // off the window
  EXPECT_FALSE(view->UnderCursor());

  // A disabled control over the view does not hide it; an enabled one does.
  QWidget cover(window.Widget());
  // Window pixels 12 to 17 lie inside the view and contain window pixel (15, 15), where the cursor
  // at screen (115, 115) falls.
  cover.setGeometry(12, 12, 6, 6);
  cover.show();
  cover.setEnabled(false);
  QCursor::setPos(115, 115);
  EXPECT_TRUE(view->UnderCursor());
  cover.setEnabled(true);
  EXPECT_FALSE(view->UnderCursor());
  // Nor does a view count while its window is disabled.
  cover.hide();
  // The cover is hidden first so that only the window's disabled state can explain the false
  // result.
  window.SetEnabled(false);
  EXPECT_FALSE(view->UnderCursor());
}

TEST(QtCursor, primary_button_follows_the_press_and_shape_is_application_wide) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 0, .top = 0, .right = 40, .bottom = 40});
  window.Show();
  QtCursor cursor;
  // PrimaryButtonDown follows the presses and releases QTest sends to the window.
  QTest::mousePress(window.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(cursor.PrimaryButtonDown());
  QTest::mouseRelease(window.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(cursor.PrimaryButtonDown());

  // Setting the shape it already has must not push a second override cursor; otherwise the single
  // Default below would leave one in place.
  cursor.SetShape(CursorShape::HandPoint);
  cursor.SetShape(CursorShape::HandPoint);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  cursor.SetShape(CursorShape::Default);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // set twice, restored once
}

TEST(QtTopLevelWindow, shape_is_the_union_of_the_region_rectangles) {
  QtTopLevelWindow window;
  // Bounds use exclusive right and bottom: a 20x20 window whose top left is (5, 6).
  window.SetBounds({.left = 5, .top = 6, .right = 25, .bottom = 26});
  EXPECT_EQ(window.Bounds(), (PixelRect{.left = 5, .top = 6, .right = 25, .bottom = 26}));
  // An L: a bar 10 wide and 5 high, with a 5-wide leg below it. Right and bottom exclusive.
  const WindowRegion region{.rects = {{.left = 0, .top = 0, .right = 10, .bottom = 5},
                                      {.left = 0, .top = 5, .right = 5, .bottom = 10}},
                            .bounds = {.left = 0, .top = 0, .right = 10, .bottom = 10}};
  window.SetShape(&region);
  // The mask is in widget coordinates: (9, 4) is the bar's last pixel and (10, 4) just past it;
  // (4, 9) is the leg's last pixel, (5, 9) and (4, 10) lie outside.
  const QRegion mask = window.Widget()->mask();
  EXPECT_TRUE(mask.contains(QPoint(9, 4)));
  EXPECT_FALSE(mask.contains(QPoint(10, 4)));
  EXPECT_TRUE(mask.contains(QPoint(4, 9)));
  EXPECT_FALSE(mask.contains(QPoint(5, 9)));
  EXPECT_FALSE(mask.contains(QPoint(4, 10)));

  // A null region clears the shape and leaves the widget with no mask.
  window.SetShape(nullptr);
  EXPECT_TRUE(window.Widget()->mask().isEmpty());
}

TEST(QtTopLevelWindow, alpha_edges_leave_what_lies_outside_the_shape_transparent) {
  // Both edge modes are run: each must exclude the cut corner from the mask, and only Alpha is
  // checked for transparent pixels in that corner.
  for (const WindowEdges edges : {WindowEdges::Alpha, WindowEdges::Mask}) {
    SCOPED_TRACE(edges == WindowEdges::Alpha ? "alpha" : "mask");
    QtTopLevelWindow window(edges);
    window.SetBounds({.left = 0, .top = 0, .right = 10, .bottom = 10});
    Picture picture(10, 10);
    auto view = window.CreateImageView();
    view->SetPicture(picture.View());
    view->Move({.x = 0, .y = 0});
    // The top-left 3x3 corner cut away.
    const WindowRegion cut{.rects = {{.left = 3, .top = 0, .right = 10, .bottom = 3},
                                     {.left = 0, .top = 3, .right = 10, .bottom = 10}},
                           .bounds = {.left = 0, .top = 0, .right = 10, .bottom = 10}};
    window.SetShape(&cut);
    window.Show();
    EXPECT_FALSE(window.Widget()->mask().contains(QPoint(1, 1)));  // the X shape in both

    QImage shown = window.Widget()->grab().toImage();
    // Inside the shape the picture shows fully opaque, so the grabbed value is Pattern with alpha
    // 0xFF.
    EXPECT_EQ(shown.pixel(5, 5), Picture::Pattern(5, 5) | 0xFF000000u);
    EXPECT_EQ(shown.pixel(3, 1), Picture::Pattern(3, 1) | 0xFF000000u);
    if (edges == WindowEdges::Alpha) {
      EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 0);
      EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 0);
      // Rectangular again: the whole picture shows.
      window.SetShape(nullptr);
      shown = window.Widget()->grab().toImage();
      EXPECT_EQ(shown.pixel(1, 1), Picture::Pattern(1, 1) | 0xFF000000u);
    }
  }
}

TEST(QtTopLevelWindow, bounds_fix_the_size_so_tiling_managers_float_the_window) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 10, .top = 20, .right = 110, .bottom = 70});
  // SetBounds fixes both minimum and maximum size to the 100x50 of the rectangle, and a second
  // call replaces both with 60x40.
  EXPECT_EQ(window.Widget()->minimumSize(), QSize(100, 50));
  EXPECT_EQ(window.Widget()->maximumSize(), QSize(100, 50));
  window.SetBounds({.left = 30, .top = 40, .right = 90, .bottom = 80});
  EXPECT_EQ(window.Bounds(), (PixelRect{.left = 30, .top = 40, .right = 90, .bottom = 80}));
  EXPECT_EQ(window.Widget()->maximumSize(), QSize(60, 40));
}

TEST(QtTopLevelWindow, dialog_is_transient_for_its_owner_once_shown) {
  QtTopLevelWindow owner;
  QtTopLevelWindow dialog;
  dialog.SetTransientParent(owner);
  dialog.SetBounds({.left = 0, .top = 0, .right = 30, .bottom = 30});
  dialog.Show();
  ASSERT_NE(dialog.Widget()->windowHandle(), nullptr);
  // The native window handle exists only once the dialog is shown, which is why the assertion
  // before it must pass first.
  EXPECT_EQ(dialog.Widget()->windowHandle()->transientParent(), owner.Widget()->windowHandle());
  EXPECT_FALSE(owner.Visible());  // hinting does not show the owner
}

TEST(QtTopLevelWindow, without_a_window_manager_the_move_stays_with_the_caller) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 0, .top = 0, .right = 30, .bottom = 30});
  EXPECT_FALSE(window.StartSystemMove());  // not shown yet: no native window
  window.Show();
  EXPECT_FALSE(window.StartSystemMove());  // the offscreen platform has no window manager
  // This default-constructed window reports Mask edges.
  EXPECT_EQ(window.Edges(), WindowEdges::Mask);
}

TEST(QtTopLevelWindow, modal_run_returns_the_ended_result_or_the_close_result) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 0, .top = 0, .right = 50, .bottom = 50});
  // A zero-delay timer fires inside the loop RunModal starts; EndModal(1) ends it with 1 and
  // leaves the window hidden.
  QTimer::singleShot(0, [&] { window.EndModal(1); });
  EXPECT_EQ(window.RunModal(2), 1);
  EXPECT_FALSE(window.Visible());

  QTimer::singleShot(0, [&] { window.Widget()->close(); });
  // A close without EndModal makes RunModal return its argument, 2, as the close result.
  EXPECT_EQ(window.RunModal(2), 2);

  // A close that the handler refuses keeps the window up.
  window.SetCloseHandler([] { return false; });
  window.Show();
  EXPECT_FALSE(window.Widget()->close());
  EXPECT_TRUE(window.Visible());
}

TEST(QtTopLevelWindow, returnAndEscape_reachTheDialogKeys_tabMovesBetweenEdits) {
  QtTopLevelWindow window;
  window.SetBounds({.left = 0, .top = 0, .right = 200, .bottom = 100});
  auto* first = new QLineEdit(window.Widget());
  auto* second = new QLineEdit(window.Widget());
  second->move(0, 40);
  std::vector<DialogKey> keys;
  window.SetDialogKeyHandler([&keys](DialogKey key) { keys.push_back(key); });
  window.Show();
  // The window is activated and the first edit focused before any key is sent, so Tab and the
  // other keys start from a known edit.
  QApplication::setActiveWindow(window.Widget());
  first->setFocus();

  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(second->hasFocus());
  QTest::keyClick(second, Qt::Key_Tab);
  EXPECT_TRUE(first->hasFocus()) << "round to the first again";
  // Return and keypad Enter both give Confirm and Escape gives Cancel; Ctrl+Return gives no dialog
  // key, and A reaches the edit as text.
  QTest::keyClick(first, Qt::Key_Return);
  QTest::keyClick(first, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(first, Qt::Key_Escape);
  QTest::keyClick(first, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(first, Qt::Key_A);
  EXPECT_EQ(keys,
            (std::vector<DialogKey>{DialogKey::Confirm, DialogKey::Confirm, DialogKey::Cancel}));
  EXPECT_EQ(first->text(), "a") << "other keys stay with the edit";

  // Without a focused edit the window itself takes them.
  first->clearFocus();
  QTest::keyClick(window.Widget(), Qt::Key_Escape);
  // The Escape sent to the window adds a fourth key to the list.
  EXPECT_EQ(keys.size(), 4u);
}

TEST(QtTopLevelWindow, disabled_window_shows_the_busy_cursor) {
  QtTopLevelWindow window;
  window.SetEnabled(false);
  EXPECT_FALSE(window.Widget()->isEnabled());
  // Disabling the window sets the wait cursor on its widget; enabling it sets the arrow again.
  EXPECT_EQ(window.Widget()->cursor().shape(), Qt::WaitCursor);
  window.SetEnabled(true);
  EXPECT_TRUE(window.Widget()->isEnabled());
  EXPECT_EQ(window.Widget()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace qv
