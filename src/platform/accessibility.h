#pragma once
// Accessible objects for a window whose controls the program draws itself. The core describes
// each control (role, name, states, place, value) through AccessibleTree and acts on requests
// from assistive technology; the platform's adapter publishes that tree (AT-SPI through Qt,
// MSAA on Windows) and passes on the changes it is told of through AccessibilityBridge.

#include <optional>
#include <string>

#include "platform/pixel_types.h"

namespace qv {

enum class AccessibleRole {
  PushButton,
  CheckBox,
  RadioButton,
  PageTab,
  Slider,
  SpinBox,
  List,
  ListItem,
  StaticText,
  Edit,
  Picture,
};

struct AccessibleStates {
  bool focusable = false;
  bool focused = false;
  bool pressed = false;
  bool checked = false;
  bool disabled = false;
  bool selected = false;
  friend bool operator==(const AccessibleStates&, const AccessibleStates&) = default;
};

struct AccessibleValue {
  int min = 0;
  int max = 0;
  int value = 0;
  friend bool operator==(const AccessibleValue&, const AccessibleValue&) = default;
};

struct AccessibleNode {
  AccessibleRole role = AccessibleRole::PushButton;
  std::string name;  // UTF-8, in the language of the user interface
  AccessibleStates states;
  PixelRect screenRect;  // screen coordinates
  std::optional<AccessibleValue> value;
  bool hasAction = false;  // the default action does what a click does
};

// What changed about a child (or, for Children, about the list of them).
enum class AccessibleChange { Focus, State, Value, Name, Children };

// The core side: one window's controls, in reading order.
class AccessibleTree {
 public:
  virtual ~AccessibleTree() = default;
  [[nodiscard]] virtual std::string WindowName() const = 0;
  [[nodiscard]] virtual int ChildCount() const = 0;
  // nullptr outside 0..ChildCount()-1.
  [[nodiscard]] virtual const AccessibleNode* Child(int index) const = 0;
  // -1 when no control has the keyboard focus.
  [[nodiscard]] virtual int FocusedChild() const = 0;
  // Each false when the child is gone or does not take the request.
  virtual bool DoDefaultAction(int index) = 0;
  virtual bool SetValue(int index, int value) = 0;
  virtual bool SetFocus(int index) = 0;
};

// The platform side: where a window's tree is published.
class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;
  // nullptr withdraws the tree; the tree outlives its attachment.
  virtual void SetTree(AccessibleTree* tree) = 0;
  // `index` is a child, or -1 for the window itself.
  virtual void Notify(AccessibleChange change, int index) = 0;
};

// The keys that move the keyboard focus and work the focused control.
enum class NavigationKey {
  Next,      // Tab
  Previous,  // Shift+Tab
  Left,
  Right,
  Up,
  Down,
  Press,    // Space
  Confirm,  // Return, keypad Enter
  Cancel,   // Escape
};

}  // namespace qv
