#pragma once
// Frameless top-level windows that carry skins, and the image controls on them. The picture
// of an image control is painted straight from the skin's own 24-bit buffer.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/form_window.h"
#include "platform/image_view.h"
#include "platform/qt/qt_accessibility.h"
#include "platform/top_level_window.h"

namespace qv {

class QtImageView final : public ImageView {
 public:
  explicit QtImageView(QWidget* owner);
  ~QtImageView() override;
  QtImageView(const QtImageView&) = delete;
  QtImageView& operator=(const QtImageView&) = delete;

  void SetPicture(const PictureView& picture) override;
  void Changed(const PixelRect& area) override;
  void Move(PixelPoint topLeft) override;
  [[nodiscard]] PixelPoint Position() const override;
  void BringToFront() override;
  void SetMouseHandler(
      std::function<void(ImageMouseEvent, int x, int y, bool primaryDown)> handler) override;
  [[nodiscard]] bool UnderCursor() const override;

  [[nodiscard]] QWidget* Widget() const;

 private:
  class Surface;
  // Owned by the owner window's widget tree; gone when that window went first.
  QPointer<Surface> widget_;
};

// How the parts outside a window's shape are kept off the screen.
enum class WindowEdges {
  Mask,   // the X shape: hard edges, and the only way without a compositor
  Alpha,  // a 32-bit visual, transparent outside the shape: what a compositor shows
};

class QtTopLevelWindow final : public TopLevelWindow {
 public:
  // Edges as the desktop draws them best (alpha where a compositing manager runs).
  QtTopLevelWindow();
  explicit QtTopLevelWindow(WindowEdges edges);
  ~QtTopLevelWindow() override;
  QtTopLevelWindow(const QtTopLevelWindow&) = delete;
  QtTopLevelWindow& operator=(const QtTopLevelWindow&) = delete;

  [[nodiscard]] PixelRect Bounds() const override;
  void SetBounds(const PixelRect& bounds) override;
  [[nodiscard]] PixelSize ScreenSize() const override;
  void SetShape(const WindowRegion* region) override;
  [[nodiscard]] bool IsForeground() const override;
  [[nodiscard]] double Scale() const override;
  [[nodiscard]] bool StartSystemMove() override;
  [[nodiscard]] std::unique_ptr<ImageView> CreateImageView() override;

  [[nodiscard]] WindowEdges Edges() const { return edges_; }
  // A dialog of `owner`: window managers keep it above the owner and float it. Set before
  // the window is first shown.
  void SetTransientParent(const QtTopLevelWindow& owner);

  // Window life cycle for the application's windows.
  void SetTitle(const std::string& title);
  void Show();
  void Hide();
  [[nodiscard]] bool Visible() const;
  void Minimize();
  // Raises the window and asks for the input focus; true when the window is active then.
  [[nodiscard]] bool BringToForeground();
  // A disabled window takes no input and shows the busy cursor.
  void SetEnabled(bool enabled);
  // Shows the window modal to the application until EndModal; returns EndModal's result, or
  // `closedResult` when the window was closed otherwise.
  [[nodiscard]] int RunModal(int closedResult);
  void EndModal(int result);
  // Asked on every close request; true lets the window close (hide).
  void SetCloseHandler(std::function<bool()> handler);
  // Return and Escape that no control of the window took.
  void SetDialogKeyHandler(std::function<void(DialogKey)> handler);

  // Called, from the event loop, once the window stands on a screen of another device pixel
  // ratio: the pictures have to be composed again for the new Scale().
  void SetScaleHandler(std::function<void()> handler);

  // Keys that move the skin's focus; taken ones do not reach the dialog keys.
  void SetNavigationKeyHandler(std::function<bool(NavigationKey)> handler);
  [[nodiscard]] AccessibilityBridge* Accessibility();

  // For native controls placed on the window.
  [[nodiscard]] QWidget* Widget() const;

 private:
  class Frame;
  void PrepareShow();

  WindowEdges edges_;
  std::unique_ptr<Frame> widget_;
  std::unique_ptr<QtAccessibility> accessibility_;
};

}  // namespace qv
