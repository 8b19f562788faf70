#include "platform/qt/qt_tray_icon.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>

#include "platform/qt/qt_popup_menu.h"

namespace qv {

QtTrayIcon::QtTrayIcon() {
  QObject::connect(&icon_, &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
}

bool QtTrayIcon::HostAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

std::optional<int> QtTrayIcon::LoadImage(const std::string& icoPath) {
  // Every size the file holds, so the tray can pick the one that fits.
  QImageReader reader(QString::fromStdString(icoPath));
  QIcon icon;
  QImage image;
  while (reader.read(&image)) {
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    if (!reader.jumpToNextImage()) break;
  }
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
  std::function<void()> handler;
  if (reason == QSystemTrayIcon::Trigger) handler = trigger_;
  if (reason == QSystemTrayIcon::DoubleClick) handler = doubleClick_;
  if (handler) handler();
}

}  // namespace qv
