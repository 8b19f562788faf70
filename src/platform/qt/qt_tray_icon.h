#pragma once
// The notification-area icon on QSystemTrayIcon.

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <vector>

#include "platform/tray_icon.h"

namespace qv {

class QtTrayIcon final : public TrayIcon {
 public:
  QtTrayIcon();

  [[nodiscard]] bool HostAvailable() const override;
  [[nodiscard]] std::optional<int> LoadImage(const std::string& icoPath) override;
  void ShowImage(int image) override;
  void UseAsApplicationIcon(int image) override;
  void SetHint(const std::string& text) override;
  void ShowNotification(const std::string& title, const std::string& text) override;
  void SetMenu(PopupMenu* menu) override;
  void SetVisible(bool visible) override;
  [[nodiscard]] bool Visible() const override;
  void SetMouseEnabled(bool enabled) override;
  void SetTriggerHandler(std::function<void()> handler) override;
  void SetDoubleClickHandler(std::function<void()> handler) override;

  [[nodiscard]] const QSystemTrayIcon& Icon() const { return icon_; }
  // Whether the icon lives on a StatusNotifierItem host (KDE, GNOME's AppIndicator
  // extension, sway's bar) rather than an XEmbed tray.
  [[nodiscard]] bool OnStatusNotifierHost() const { return statusNotifier_; }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);
  void AttachMenu();

  bool statusNotifier_;  // decided once, as Qt decides where the icon goes
  QSystemTrayIcon icon_;
  std::vector<QIcon> images_;
  QPointer<QMenu> menu_;  // cleared when the menu goes first
  bool mouseEnabled_ = true;
  std::function<void()> trigger_;
  std::function<void()> doubleClick_;
};

}  // namespace qv
