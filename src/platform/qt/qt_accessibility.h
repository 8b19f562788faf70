#pragma once
// The accessible objects of a skinned window on Qt: the window's QAccessibleInterface has one
// child per control of the core's tree (then the window's native edits), and the core's changes
// go out through QAccessible::updateAccessibility, which Qt hands to AT-SPI on Linux.

#include <QWidget>

#include <memory>
#include <vector>

#include "platform/accessibility.h"

class QAccessibleInterface;

namespace qv {

class QtAccessibility final : public AccessibilityBridge {
 public:
  explicit QtAccessibility(QWidget* window);
  ~QtAccessibility() override;
  QtAccessibility(const QtAccessibility&) = delete;
  QtAccessibility& operator=(const QtAccessibility&) = delete;

  void SetTree(AccessibleTree* tree) override;
  void Notify(AccessibleChange change, int index) override;

  // The window's interface, made by the factory that InstallAccessibleFactory installs.
  [[nodiscard]] static QAccessibleInterface* InterfaceFor(QWidget* window);
  [[nodiscard]] AccessibleTree* Tree() const { return tree_; }
  [[nodiscard]] QWidget* Window() const { return window_; }
  // The interface of one control, made once and kept until the children change.
  [[nodiscard]] QAccessibleInterface* Child(int index);
  [[nodiscard]] int IndexOf(const QAccessibleInterface* child) const;

 private:
  void DropChildren();

  QWidget* window_;
  AccessibleTree* tree_ = nullptr;
  std::vector<QAccessibleInterface*> children_;
};

// Once, after the QApplication exists: windows carrying a QtAccessibility answer with it.
void InstallAccessibleFactory();

}  // namespace qv
