#pragma once
// The KeyboardSource port on Qt: while installed, an application event filter takes every key
// press and release before any widget sees it, and the capturing window holds an active
// keyboard grab so that desktop shortcuts and media keys reach it (X11; under XWayland the
// compositor keeps some keys). The grab is asked for again whenever the window is exposed,
// since it cannot be taken before the window is viewable. What Qt makes of a key before the
// key itself arrives follows the key's fate: the program's shortcuts wait for it, and the
// context menu of the Menu key opens only when the key is not consumed.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/keyboard_source.h"

namespace qv {

// A key of the platform's native scan code (the X keycode on X11) as the key tables read it.
struct NativeKey {
  std::uint32_t scanCode = 0;
  std::uint32_t flags = 0;  // extended and injected bits
};
using NativeKeyMap = std::function<std::optional<NativeKey>(std::uint32_t nativeScanCode)>;

class QtKeyboardSource final : public QObject, public KeyboardSource {
 public:
  // `grabWindow` is the window that takes the keyboard while capturing.
  QtKeyboardSource(QWidget* grabWindow, NativeKeyMap map);
  ~QtKeyboardSource() override;
  QtKeyboardSource(const QtKeyboardSource&) = delete;
  QtKeyboardSource& operator=(const QtKeyboardSource&) = delete;

  [[nodiscard]] bool Install(KeyHandler handler) override;
  void Remove() override;
  [[nodiscard]] bool Installed() const override { return installed_; }
  void SetActivationHandler(std::function<void(bool active)> handler) override;

  [[nodiscard]] bool Grabbing() const { return grabbing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A context menu asked for by the keyboard, held until the key that asked for it is decided.
  struct HeldMenu {
    QPointer<QWindow> window;
    QPoint pos;
    QPoint globalPos;
    Qt::KeyboardModifiers modifiers;
  };

  void TryGrab();
  void ReleaseGrab();
  [[nodiscard]] bool KeyEvent(QEvent* event);
  void HoldMenu(QObject* window, QEvent* event);
  void SettleHeldMenu(bool keyConsumed);

  QPointer<QWidget> grabWindow_;
  NativeKeyMap map_;
  KeyHandler handler_;
  std::function<void(bool)> activation_;
  bool installed_ = false;
  bool grabbing_ = false;
  bool lastConsumed_ = false;
  std::optional<HeldMenu> heldMenu_;
  bool releasingMenu_ = false;
};

}  // namespace qv
