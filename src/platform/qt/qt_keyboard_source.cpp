#include "platform/qt/qt_keyboard_source.h"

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
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType())
    return KeyEvent(event);
  return false;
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
  if (!handler_) return false;
  auto handler = handler_;
  lastConsumed_ = handler(stroke);
  return lastConsumed_;
}

}  // namespace qv
