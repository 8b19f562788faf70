#include "platform/qt/qt_top_level_window.h"

#include "platform/qt/qt_compositing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <optional>

namespace qv {
namespace {

// The window's shape, in its client coordinates, while it has alpha edges and a shape.
constexpr const char* kAlphaShape = "qvAlphaShape";

// The alpha shape: a region in pixels at `scale` of them to one widget coordinate.
struct FineShape {
  QRegion pixels;
  double scale = 1.0;
};

QRegion Pixels(const WindowRegion& region) {
  QRegion pixels;
  for (const PixelRect& r : region.rects) pixels += QRect(r.left, r.top, r.Width(), r.Height());
  return pixels;
}

// Every window coordinate that any of the region's pixels touches.
QRegion WindowCoordinates(const WindowRegion& region) {
  if (region.scale == 1.0) return Pixels(region);
  QRegion shape;
  for (const PixelRect& r : region.rects) {
    const int left = static_cast<int>(std::floor(r.left / region.scale));
    const int top = static_cast<int>(std::floor(r.top / region.scale));
    const int right = static_cast<int>(std::ceil(r.right / region.scale));
    const int bottom = static_cast<int>(std::ceil(r.bottom / region.scale));
    shape += QRect(left, top, right - left, bottom - top);
  }
  return shape;
}

std::optional<DialogKey> DialogKeyOf(const QKeyEvent& event) {
  if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return DialogKey::Confirm;
    case Qt::Key_Escape:
      return DialogKey::Cancel;
    default:
      return std::nullopt;
  }
}

std::optional<NavigationKey> NavigationKeyOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  if (event.key() == Qt::Key_Backtab || (event.key() == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
    return NavigationKey::Previous;
  }
  if (mods != Qt::NoModifier) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Tab:
      return NavigationKey::Next;
    case Qt::Key_Left:
      return NavigationKey::Left;
    case Qt::Key_Right:
      return NavigationKey::Right;
    case Qt::Key_Up:
      return NavigationKey::Up;
    case Qt::Key_Down:
      return NavigationKey::Down;
    case Qt::Key_Space:
      return NavigationKey::Press;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return NavigationKey::Confirm;
    case Qt::Key_Escape:
      return NavigationKey::Cancel;
    default:
      return std::nullopt;
  }
}

}  // namespace

// The widget behind an image view. Paints from the caller's buffer: QImage only wraps it.
class QtImageView::Surface final : public QWidget {
 public:
  explicit Surface(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    show();
  }

  void SetPicture(const PictureView& picture) {
    image_ =
        QImage(picture.bits, picture.width, picture.height, picture.stride, QImage::Format_BGR888);
    // Qt then lays the picture out in the widget's coordinates and, where the screen's ratio is
    // the picture's, copies its pixels one to one.
    image_.setDevicePixelRatio(picture.scale);
    resize(image_.deviceIndependentSize().toSize());
    update();
  }

  std::function<void(ImageMouseEvent, int, int, bool)> handler;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (image_.isNull()) return;
    QPainter painter(this);
    // With alpha edges nothing may be painted outside the window's shape: the backing store
    // starts transparent there, and the compositor shows what is behind.
    const QVariant shape = window()->property(kAlphaShape);
    if (shape.isValid()) {
      // Set in the shape's own pixels: at the screen's scale they are the screen's.
      const auto fine = shape.value<FineShape>();
      painter.scale(1 / fine.scale, 1 / fine.scale);
      painter.setClipRegion(fine.pixels.translated(-(QPointF(pos()) * fine.scale).toPoint()));
      painter.resetTransform();
    }
    const QRect area = event->rect() & QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize());
    const qreal ratio = image_.devicePixelRatio();
    const QRectF pixels(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                        area.height() * ratio);
    painter.drawImage(QRectF(area), image_, pixels);
  }
  void mousePressEvent(QMouseEvent* event) override { Report(ImageMouseEvent::Down, event); }
  void mouseMoveEvent(QMouseEvent* event) override { Report(ImageMouseEvent::Move, event); }
  void mouseReleaseEvent(QMouseEvent* event) override { Report(ImageMouseEvent::Up, event); }

 private:
  void Report(ImageMouseEvent kind, QMouseEvent* event) {
    if (!handler) return;
    const QPoint at = event->position().toPoint();
    // The buttons held when the event happened, the released one no longer among them. Qt's
    // left button is the primary one: X applies the user's button mapping before Qt sees it.
    const bool primaryDown = (event->buttons() & Qt::LeftButton) != 0;
    // Copied: the handler may replace itself.
    auto current = handler;
    current(kind, at.x(), at.y(), primaryDown);
  }

  QImage image_;
};

QtImageView::QtImageView(QWidget* owner) : widget_(new Surface(owner)) {}

QtImageView::~QtImageView() {
  delete widget_;
}

QWidget* QtImageView::Widget() const {
  return widget_;
}

void QtImageView::SetPicture(const PictureView& picture) {
  widget_->SetPicture(picture);
}

void QtImageView::Changed(const PixelRect& area) {
  widget_->update(QRect(area.left, area.top, area.Width(), area.Height()));
}

void QtImageView::Move(PixelPoint topLeft) {
  widget_->move(topLeft.x, topLeft.y);
}

PixelPoint QtImageView::Position() const {
  return {.x = widget_->pos().x(), .y = widget_->pos().y()};
}

void QtImageView::BringToFront() {
  widget_->raise();
}

void QtImageView::SetMouseHandler(std::function<void(ImageMouseEvent, int, int, bool)> handler) {
  widget_->handler = std::move(handler);
}

bool QtImageView::UnderCursor() const {
  const QPoint global = QCursor::pos();
  QWidget* owner = widget_->parentWidget();
  if (owner == nullptr || QApplication::topLevelAt(global) != owner->window()) return false;
  // Disabled controls do not count: the first enabled one from the top decides.
  const QPoint local = owner->mapFromGlobal(global);
  const QObjectList& children = owner->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* child = qobject_cast<QWidget*>(*it);
    if (child == nullptr || child->isWindow() || !child->isVisible() || !child->isEnabled() ||
        !child->geometry().contains(local)) {
      continue;
    }
    return child == widget_;
  }
  return false;
}

class QtTopLevelWindow::Frame final : public QWidget {
 public:
  explicit Frame(WindowEdges edges) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    // Chosen before the native window exists: the visual is fixed when it is made.
    if (edges == WindowEdges::Alpha) setAttribute(Qt::WA_TranslucentBackground);
  }

  QPointer<QWidget> transientFor;

  std::function<bool()> closeHandler;
  std::function<void(DialogKey)> dialogKeys;
  std::function<bool(NavigationKey)> navigationKeys;
  QEventLoop* modalLoop = nullptr;
  std::optional<int> modalResult;
  std::function<void()> scaleChanged;
  // The ratio the pictures were last told of.
  qreal scale = devicePixelRatioF();

 protected:
  bool event(QEvent* event) override {
    const bool taken = QWidget::event(event);
    // Qt tells every widget of the window while it walks them: the pictures, which are image
    // widgets, are composed again only after that walk.
    if (event->type() == QEvent::ScreenChangeInternal && devicePixelRatioF() != scale) {
      scale = devicePixelRatioF();
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (auto handler = scaleChanged) handler();
          },
          Qt::QueuedConnection);
    }
    return taken;
  }

  // Reached by the keys the focused edit leaves alone, and by every key when none has focus.
  // Tab from the window or from one of its edits: the skin's controls come first. A key the
  // skin takes moves the input focus to the window itself, so that Space and the arrows reach
  // the skin and not an edit.
  bool focusNextPrevChild(bool next) override {
    if (navigationKeys) {
      auto handler = navigationKeys;
      if (handler(next ? NavigationKey::Next : NavigationKey::Previous)) {
        TakeKeysFromEdits();
        return true;
      }
    }
    return QWidget::focusNextPrevChild(next);
  }

  void TakeKeysFromEdits() {
    if (QWidget* focused = focusWidget(); focused != nullptr && focused != this) {
      focused->clearFocus();
    }
    setFocus(Qt::TabFocusReason);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (const std::optional<NavigationKey> nav = NavigationKeyOf(*event); nav && navigationKeys) {
      auto handler = navigationKeys;
      if (handler(*nav)) {
        event->accept();
        return;
      }
    }
    const std::optional<DialogKey> key = DialogKeyOf(*event);
    if (!key || !dialogKeys) {
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
    auto handler = dialogKeys;
    handler(*key);
  }

  void closeEvent(QCloseEvent* event) override {
    if (closeHandler && !closeHandler()) {
      event->ignore();
      return;
    }
    event->accept();
    if (modalLoop != nullptr) modalLoop->quit();
  }
};

QtTopLevelWindow::QtTopLevelWindow()
    : QtTopLevelWindow(CompositingManagerRunning() ? WindowEdges::Alpha : WindowEdges::Mask) {}

QtTopLevelWindow::QtTopLevelWindow(WindowEdges edges)
    : edges_(edges),
      widget_(std::make_unique<Frame>(edges)),
      accessibility_(std::make_unique<QtAccessibility>(widget_.get())) {}

QtTopLevelWindow::~QtTopLevelWindow() {
  accessibility_.reset();
}

AccessibilityBridge* QtTopLevelWindow::Accessibility() {
  return accessibility_.get();
}

void QtTopLevelWindow::SetScaleHandler(std::function<void()> handler) {
  widget_->scale = widget_->devicePixelRatioF();
  widget_->scaleChanged = std::move(handler);
}

void QtTopLevelWindow::SetNavigationKeyHandler(std::function<bool(NavigationKey)> handler) {
  widget_->navigationKeys = std::move(handler);
}

QWidget* QtTopLevelWindow::Widget() const {
  return widget_.get();
}

PixelRect QtTopLevelWindow::Bounds() const {
  const QRect r = widget_->geometry();
  return {.left = r.x(), .top = r.y(), .right = r.x() + r.width(), .bottom = r.y() + r.height()};
}

void QtTopLevelWindow::SetBounds(const PixelRect& bounds) {
  // Minimum = maximum: tiling window managers float such windows instead of stretching the
  // picture over the screen.
  widget_->setFixedSize(bounds.Width(), bounds.Height());
  widget_->move(bounds.left, bounds.top);
}

PixelSize QtTopLevelWindow::ScreenSize() const {
  const QScreen* screen = widget_->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return {.width = screen->size().width(), .height = screen->size().height()};
}

void QtTopLevelWindow::SetShape(const WindowRegion* region) {
  if (region == nullptr) {
    widget_->clearMask();
  } else {
    // Without a compositor only a mask shapes a window; its edges are hard, in the window's
    // coordinates. A compositor may ignore the mask's picture (XWayland does), so there the
    // shape is the alpha too, in the region's own pixels.
    widget_->setMask(WindowCoordinates(*region));
    if (edges_ == WindowEdges::Alpha) {
      widget_->setProperty(kAlphaShape,
                           QVariant::fromValue(FineShape{Pixels(*region), region->scale}));
    }
  }
  if (region == nullptr) widget_->setProperty(kAlphaShape, QVariant());
  widget_->update();
  for (QWidget* child : widget_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->update();
  }
}

double QtTopLevelWindow::Scale() const {
  return widget_->devicePixelRatioF();
}

bool QtTopLevelWindow::IsForeground() const {
  return widget_->isActiveWindow();
}

bool QtTopLevelWindow::StartSystemMove() {
  QWindow* handle = widget_->windowHandle();
  // False where no window manager announces the move request (plain X, offscreen).
  return handle != nullptr && handle->startSystemMove();
}

void QtTopLevelWindow::SetTransientParent(const QtTopLevelWindow& owner) {
  widget_->transientFor = owner.widget_.get();
}

void QtTopLevelWindow::PrepareShow() {
  QWidget* owner = widget_->transientFor;
  if (owner == nullptr) return;
  // Both native windows must exist for the hint; winId() makes them.
  (void)owner->winId();
  (void)widget_->winId();
  widget_->windowHandle()->setTransientParent(owner->windowHandle());
}

std::unique_ptr<ImageView> QtTopLevelWindow::CreateImageView() {
  auto view = std::make_unique<QtImageView>(widget_.get());
  view->BringToFront();
  return view;
}

void QtTopLevelWindow::SetTitle(const std::string& title) {
  widget_->setWindowTitle(QString::fromStdString(title));
}

void QtTopLevelWindow::Show() {
  PrepareShow();
  if (widget_->isMinimized()) {
    widget_->showNormal();
  } else {
    widget_->show();
  }
}

void QtTopLevelWindow::Hide() {
  widget_->hide();
}

bool QtTopLevelWindow::Visible() const {
  return widget_->isVisible();
}

void QtTopLevelWindow::Minimize() {
  widget_->showMinimized();
}

bool QtTopLevelWindow::BringToForeground() {
  PrepareShow();
  if (widget_->isMinimized()) widget_->showNormal();
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
  return widget_->isActiveWindow();
}

void QtTopLevelWindow::SetEnabled(bool enabled) {
  widget_->setEnabled(enabled);
  if (enabled) {
    widget_->unsetCursor();
  } else {
    widget_->setCursor(Qt::WaitCursor);
  }
}

int QtTopLevelWindow::RunModal(int closedResult) {
  QEventLoop loop;
  widget_->modalLoop = &loop;
  widget_->modalResult.reset();
  widget_->setWindowModality(Qt::ApplicationModal);
  PrepareShow();
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
  loop.exec();
  widget_->modalLoop = nullptr;
  widget_->hide();
  widget_->setWindowModality(Qt::NonModal);
  return widget_->modalResult.value_or(closedResult);
}

void QtTopLevelWindow::EndModal(int result) {
  widget_->modalResult = result;
  if (widget_->modalLoop != nullptr) widget_->modalLoop->quit();
}

void QtTopLevelWindow::SetCloseHandler(std::function<bool()> handler) {
  widget_->closeHandler = std::move(handler);
}

void QtTopLevelWindow::SetDialogKeyHandler(std::function<void(DialogKey)> handler) {
  widget_->dialogKeys = std::move(handler);
}

}  // namespace qv
