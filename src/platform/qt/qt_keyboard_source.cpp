#include "platform/qt/qt_keyboard_source.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace qv {
namespace {

constexpr std::uint32_t kFlagUp = 0x80;

}  // namespace

QtKeyboardSource::QtKeyboardSource(QWidget* grabWindow, NativeKeyMap map)
    : grabWindow_(grabWindow), map_(std::move(map)) {
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState state) {
                     if (!activation_) return;
                     // Inactive, hidden and suspended all mean another program has the keys.
                     auto handler = activation_;
                     handler(state == Qt::ApplicationActive);
                   });
}

QtKeyboardSource::~QtKeyboardSource() {
  Remove();
}

bool QtKeyboardSource::Install(KeyHandler handler) {
  handler_ = std::move(handler);
  if (!installed_) {
    qApp->installEventFilter(this);
    installed_ = true;
  }
  TryGrab();
  return true;
}

void QtKeyboardSource::Remove() {
  if (!installed_) return;
  qApp->removeEventFilter(this);
  installed_ = false;
  handler_ = {};
  heldMenu_.reset();
  ReleaseGrab();
}

void QtKeyboardSource::SetActivationHandler(std::function<void(bool active)> handler) {
  activation_ = std::move(handler);
}

void QtKeyboardSource::TryGrab() {
  if (grabbing_ || !grabWindow_) return;
  QWindow* window = grabWindow_->windowHandle();
  if (window == nullptr || !window->isExposed()) return;
  grabbing_ = window->setKeyboardGrabEnabled(true);
}

void QtKeyboardSource::ReleaseGrab() {
  if (!grabbing_) return;
  grabbing_ = false;
  if (grabWindow_ && grabWindow_->windowHandle() != nullptr)
    (void)grabWindow_->windowHandle()->setKeyboardGrabEnabled(false);
}

bool QtKeyboardSource::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Expose && grabWindow_ && watched == grabWindow_->windowHandle()) {
    TryGrab();
    return false;
  }
  // A key event goes to the window first and then on to the focused widget: take it once,
  // where it enters.
  if (!watched->isWindowType()) return false;
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) return KeyEvent(event);
  if (type == QEvent::ShortcutOverride) {
    // Overridden, so no shortcut is looked up: the key comes here as a press first, and goes on
    // to the window only when it is not consumed.
    event->accept();
    return true;
  }
  if (type == QEvent::ContextMenu && !releasingMenu_ &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    // Qt asks for the Menu key's context menu before it delivers the key.
    HoldMenu(watched, event);
    return true;
  }
  return false;
}

void QtKeyboardSource::HoldMenu(QObject* window, QEvent* event) {
  const auto* menu = static_cast<QContextMenuEvent*>(event);
  heldMenu_ = HeldMenu{.window = qobject_cast<QWindow*>(window),
                       .pos = menu->pos(),
                       .globalPos = menu->globalPos(),
                       .modifiers = menu->modifiers()};
}

void QtKeyboardSource::SettleHeldMenu(bool keyConsumed) {
  if (!heldMenu_) return;
  const HeldMenu held = *heldMenu_;
  heldMenu_.reset();
  if (keyConsumed || !held.window) return;
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, held.pos, held.globalPos, held.modifiers);
  releasingMenu_ = true;
  QCoreApplication::sendEvent(held.window, &menu);
  releasingMenu_ = false;
}

bool QtKeyboardSource::KeyEvent(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool release = event->type() == QEvent::KeyRelease;
  // A held key repeats as release and press pairs; the presses stand for the repeats, as on
  // Windows, and the releases in between never happened.
  if (release && key->isAutoRepeat()) return lastConsumed_;
  KeyStroke stroke;
  if (const std::optional<NativeKey> native = map_ ? map_(key->nativeScanCode()) : std::nullopt) {
    stroke.scanCode = native->scanCode;
    stroke.flags = native->flags;
  }
  if (release) stroke.flags |= kFlagUp;
  stroke.time = static_cast<std::uint32_t>(key->timestamp());
  bool consumed = false;
  if (handler_) {
    auto handler = handler_;
    consumed = handler(stroke);
  }
  if (!release) SettleHeldMenu(consumed);
  lastConsumed_ = consumed;
  return consumed;
}

}  // namespace qv
