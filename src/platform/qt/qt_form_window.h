/*
 * Implements the FormWindow port by forwarding every call to the one QtTopLevelWindow it owns, so
 * geometry, showing, modal runs, handlers and accessibility all live in that window. Window()
 * hands that window out to Qt code that needs more than the port offers.
 */
#pragma once
// The FormWindow port on a QtTopLevelWindow: the application's windows with their life cycle.

#include "platform/form_window.h"
#include "platform/qt/qt_top_level_window.h"

namespace qv {

class QtFormWindow final : public FormWindow {
 public:
  QtFormWindow() = default;

  [[nodiscard]] PixelRect Bounds() const override { return window_.Bounds(); }
  void SetBounds(const PixelRect& bounds) override { window_.SetBounds(bounds); }
  [[nodiscard]] PixelSize ScreenSize() const override { return window_.ScreenSize(); }
  void SetShape(const WindowRegion* region) override { window_.SetShape(region); }
  [[nodiscard]] bool IsForeground() const override { return window_.IsForeground(); }
  [[nodiscard]] double Scale() const override { return window_.Scale(); }
  [[nodiscard]] bool StartSystemMove() override { return window_.StartSystemMove(); }
  [[nodiscard]] std::unique_ptr<ImageView> CreateImageView() override {
    return window_.CreateImageView();
  }

  void SetTitle(const std::string& title) override { window_.SetTitle(title); }
  void Show() override { window_.Show(); }
  void Hide() override { window_.Hide(); }
  [[nodiscard]] bool Visible() const override { return window_.Visible(); }
  void Minimize() override { window_.Minimize(); }
  [[nodiscard]] bool BringToForeground() override { return window_.BringToForeground(); }
  void SetEnabled(bool enabled) override { window_.SetEnabled(enabled); }
  // The modal run and the value it returns come from the top-level window; `closedResult` is
  // passed through unchanged.
  [[nodiscard]] int RunModal(int closedResult) override { return window_.RunModal(closedResult); }
  void EndModal(int result) override { window_.EndModal(result); }
  void SetCloseHandler(std::function<bool()> handler) override {
    window_.SetCloseHandler(std::move(handler));
  }
  void SetDialogKeyHandler(std::function<void(DialogKey)> handler) override {
    window_.SetDialogKeyHandler(std::move(handler));
  }

  void SetNavigationKeyHandler(std::function<bool(NavigationKey)> handler) override {
    window_.SetNavigationKeyHandler(std::move(handler));
  }
  [[nodiscard]] AccessibilityBridge* Accessibility() override { return window_.Accessibility(); }

  // The reference stays valid only as long as this object, since the window is a member and not
  // shared.
  [[nodiscard]] QtTopLevelWindow& Window() { return window_; }

 private:
  // Built by default construction together with this object, so the window has no life of its own
  // apart from it.
  QtTopLevelWindow window_;
};

}  // namespace qv
