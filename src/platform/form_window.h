#pragma once
// An application window that carries skins: the top-level window plus its life cycle (shown,
// hidden, minimised, brought to the front, disabled, run modally, asked to close).

#include <functional>
#include <string>

#include "platform/accessibility.h"
#include "platform/top_level_window.h"

namespace qv {

// The keys a dialog answers to: Return (or keypad Enter) and Escape.
enum class DialogKey { Confirm, Cancel };

class FormWindow : public TopLevelWindow {
 public:
  // The caption other programs see; the window draws none itself.
  virtual void SetTitle(const std::string& title) = 0;
  // Shows the window, restored when it was minimised.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  [[nodiscard]] virtual bool Visible() const = 0;
  virtual void Minimize() = 0;
  // Raises the window and asks for the input focus; true when it became the active window.
  [[nodiscard]] virtual bool BringToForeground() = 0;
  // A disabled window takes no input and shows the busy cursor.
  virtual void SetEnabled(bool enabled) = 0;
  // Shows the window modal to the application until EndModal; returns EndModal's result, or
  // `closedResult` when the window was closed otherwise.
  [[nodiscard]] virtual int RunModal(int closedResult) = 0;
  virtual void EndModal(int result) = 0;
  // Asked on every close request from the desktop; true lets the window close (hide).
  virtual void SetCloseHandler(std::function<bool()> handler) = 0;
  // Called for Return and Escape pressed in the window that no control in it took. Tab moves
  // the focus between the window's edits on its own.
  virtual void SetDialogKeyHandler(std::function<void(DialogKey)> handler) = 0;
  // Called first for Tab, Shift+Tab, the arrows, Space, Return and Escape; a key the handler
  // does not take (false) goes on as before. Platforms without keyboard navigation ignore it.
  virtual void SetNavigationKeyHandler(std::function<bool(NavigationKey)> handler) {
    (void)handler;
  }
  // Where the window publishes its controls to assistive technology; none where the platform
  // has no adapter for it.
  [[nodiscard]] virtual AccessibilityBridge* Accessibility() { return nullptr; }
};

}  // namespace qv
