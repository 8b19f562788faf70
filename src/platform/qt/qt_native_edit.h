#pragma once
// A single-line edit on QLineEdit, placed on a window that carries skins.

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <vector>

#include "platform/native_edit.h"

namespace qv {

class QtNativeEdit final : public NativeEdit {
 public:
  // `owner` is the window's widget; the edit starts hidden. The QLineEdit itself is made when
  // it is first shown or read: making one lays out text, which loads the whole font database,
  // and a dialog that is never opened should not cost the start that.
  explicit QtNativeEdit(QWidget* owner);
  ~QtNativeEdit() override;
  QtNativeEdit(const QtNativeEdit&) = delete;
  QtNativeEdit& operator=(const QtNativeEdit&) = delete;

  void SetGeometry(const PixelRect& rect) override;
  [[nodiscard]] PixelRect Geometry() const override;
  void SetText(const std::string& text) override;
  [[nodiscard]] std::string Text() const override;
  void SetMaxLength(int units) override;
  void SetReadOnly(bool readOnly) override;
  void SetCentered(bool centered) override;
  void SetFont(const std::string& face, int sizePt) override;
  [[nodiscard]] int FontHeight() const override;
  void SetColors(std::uint32_t text, std::uint32_t back) override;
  void SetVisible(bool visible) override;
  [[nodiscard]] bool Visible() const override;
  void BringToFront() override;
  void Focus(bool selectAll) override;
  [[nodiscard]] bool HasFocus() const override;
  void SetChangeHandler(std::function<void()> handler) override;
  void SetCharacterFilter(std::function<bool(char32_t)> accepts) override;

  // Edits drawn over a skin have no frame of their own unless asked for.
  void SetFrame(bool frame);
  [[nodiscard]] QLineEdit* Widget() const { return &Edit(); }

 private:
  [[nodiscard]] QLineEdit& Edit() const;
  // Runs `change` on the edit now, or when it is made.
  void Apply(std::function<void(QLineEdit&)> change);

  QPointer<QWidget> owner_;
  mutable QPointer<QLineEdit> edit_;
  mutable bool made_ = false;
  mutable std::vector<std::function<void(QLineEdit&)>> pending_;
  std::function<void()> changed_;
};

}  // namespace qv
