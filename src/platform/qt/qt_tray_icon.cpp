#include "platform/qt/qt_tray_icon.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QImageReader>

#include "platform/qt/qt_builtin_icon.h"
#include "platform/qt/qt_popup_menu.h"

namespace qv {
namespace {

// Whether Qt shows the icon through a StatusNotifierItem host on the session bus rather than
// an XEmbed tray: it does so on the desktop platforms when a watcher reports a host.
bool StatusNotifierHostRegistered() {
  const QString platform = QGuiApplication::platformName();
  if (platform != u"xcb" && !platform.startsWith(u"wayland")) return false;
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  if (bus == nullptr || !bus->isServiceRegistered(watcher)) return false;
  QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher,
                      QDBusConnection::sessionBus());
  return host.isValid() && host.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace

QtTrayIcon::QtTrayIcon() : statusNotifier_(StatusNotifierHostRegistered()) {
  // The program's own picture until one from the data folder is shown; never a blank slot.
  icon_.setIcon(BuiltInIcon());
  QObject::connect(&icon_, &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
}

bool QtTrayIcon::HostAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

std::optional<int> QtTrayIcon::LoadImage(const std::string& icoPath) {
  QImageReader reader(QString::fromStdString(icoPath));
  const QIcon icon = ReadIconSizes(reader);
  if (icon.isNull()) return std::nullopt;
  images_.push_back(icon);
  return static_cast<int>(images_.size()) - 1;
}

void QtTrayIcon::ShowImage(int image) {
  if (image >= 0 && image < static_cast<int>(images_.size())) icon_.setIcon(images_[image]);
}

void QtTrayIcon::UseAsApplicationIcon(int image) {
  if (image >= 0 && image < static_cast<int>(images_.size())) {
    QApplication::setWindowIcon(images_[image]);
  }
}

void QtTrayIcon::SetHint(const std::string& text) {
  icon_.setToolTip(QString::fromStdString(text));
}

void QtTrayIcon::ShowNotification(const std::string& title, const std::string& text) {
  // The desktop's notification server shows the message wherever the icon lives; Qt's own
  // balloon is the fallback where none runs (an XEmbed tray shows it beside the icon).
  const QString service = QStringLiteral("org.freedesktop.Notifications");
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
  const bool server =
      names != nullptr && (names->isServiceRegistered(service).value() ||
                           names->activatableServiceNames().value().contains(service));
  if (!server) {
    icon_.showMessage(QString::fromStdString(title), QString::fromStdString(text),
                      QSystemTrayIcon::Warning);
    return;
  }
  QDBusMessage notify = QDBusMessage::createMethodCall(
      service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar{1})}};
  notify << QStringLiteral("qv217r-config") << uint{0} << QStringLiteral("battery-caution")
         << QString::fromStdString(title) << QString::fromStdString(text) << QStringList() << hints
         << int{-1};
  // Nothing waits for the answer: a slow server must not hold the program up.
  (void)bus.send(notify);
}

void QtTrayIcon::SetMenu(PopupMenu* menu) {
  // Only our own menus can be a tray's context menu.
  auto* ours = dynamic_cast<QtPopupMenu*>(menu);
  menu_ = ours != nullptr ? ours->Menu() : nullptr;
  AttachMenu();
}

void QtTrayIcon::AttachMenu() {
  icon_.setContextMenu(mouseEnabled_ ? menu_.data() : nullptr);
}

void QtTrayIcon::SetVisible(bool visible) {
  icon_.setVisible(visible);
}

bool QtTrayIcon::Visible() const {
  return icon_.isVisible();
}

void QtTrayIcon::SetMouseEnabled(bool enabled) {
  mouseEnabled_ = enabled;
  AttachMenu();
}

void QtTrayIcon::SetTriggerHandler(std::function<void()> handler) {
  trigger_ = std::move(handler);
}

void QtTrayIcon::SetDoubleClickHandler(std::function<void()> handler) {
  doubleClick_ = std::move(handler);
}

void QtTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (!mouseEnabled_) return;
  if (reason == QSystemTrayIcon::Context) {
    // An XEmbed tray has opened the menu already; a StatusNotifierItem host without menus of
    // its own only asks for it.
    if (menu_ && !menu_->isVisible()) menu_->popup(QCursor::pos());
    return;
  }
  std::function<void()> handler;
  // A StatusNotifierItem host sends every click as a single activation, never a double one.
  if (reason == QSystemTrayIcon::Trigger) handler = statusNotifier_ ? doubleClick_ : trigger_;
  if (reason == QSystemTrayIcon::DoubleClick) handler = doubleClick_;
  if (handler) handler();
}

}  // namespace qv
