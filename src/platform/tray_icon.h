#pragma once
// The program's icon in the desktop's notification area, with its hint, image and menu.

#include <functional>
#include <optional>
#include <string>

namespace qv {

class PopupMenu;

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;

  // Whether the desktop shows notification-area icons at all.
  [[nodiscard]] virtual bool HostAvailable() const = 0;

  // Loads an .ico file as an image for later use: its handle, or none when the file is
  // missing or holds no picture.
  [[nodiscard]] virtual std::optional<int> LoadImage(const std::string& icoPath) = 0;
  // Until an image is shown, and whenever none can be, the icon shows the program's own
  // picture, built into it.
  virtual void ShowImage(int image) = 0;
  // Makes the image the icon of the application's windows too.
  virtual void UseAsApplicationIcon(int image) = 0;

  virtual void SetHint(const std::string& text) = 0;
  // A passing message from the icon: the desktop's notification, or the icon's balloon. Where
  // the desktop shows neither it is dropped.
  virtual void ShowNotification(const std::string& title, const std::string& text) = 0;
  // The menu opened by the context click; it must outlive the icon or be set to nullptr.
  virtual void SetMenu(PopupMenu* menu) = 0;
  virtual void SetVisible(bool visible) = 0;
  [[nodiscard]] virtual bool Visible() const = 0;
  // While disabled, clicks on the icon do nothing.
  virtual void SetMouseEnabled(bool enabled) = 0;

  // A plain click, and the activation that opens: a double click on a tray that reports
  // double clicks (which it may announce with a click first), a single activation on one
  // that reports none.
  virtual void SetTriggerHandler(std::function<void()> handler) = 0;
  virtual void SetDoubleClickHandler(std::function<void()> handler) = 0;
};

}  // namespace qv
