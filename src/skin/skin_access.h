#pragma once
// One window's skinned controls for the keyboard and for assistive technology: the reading
// order over the window's skins, the keyboard focus and its mark, and the accessible objects
// the platform publishes, kept up to date as the skins change.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility.h"
#include "platform/form_window.h"
#include "skin/skin.h"

namespace qv {

// A skin on the window. The first one read is the window's own; the controls of each further
// one are read after the first one's control `after` (a page after its tabs), or at the end.
struct SkinLayer {
  TSkin* skin = nullptr;
  std::string_view after{};
};

// What the window says about one of its controls beyond what the skin knows.
struct ControlDescription {
  bool shown = true;                   // false: a marker or decoration, no object of its own
  std::optional<AccessibleRole> role;  // none: from the control's kind
  std::string name;                    // empty: the caption as drawn
};

// The rules every skinned window shares: "Caption ..." and "Message" controls are static text,
// and a control without a caption takes `pictureName`'s name for it.
[[nodiscard]] ControlDescription DescribeSkinControl(
    const TSkinButton& control, const std::function<std::string(std::string_view)>& pictureName);

struct SkinAccessHooks {
  std::function<std::vector<SkinLayer>()> layers;
  std::function<ControlDescription(const TSkinButton&)> describe;
  std::function<std::string()> windowName;
  // Escape presses the first of these that is shown and enabled; with none, Escape goes on to
  // the window's own dialog keys.
  std::vector<std::string> cancelControls;
  // The window has native edits besides its skin: Tab past either end leaves the skin's
  // controls (the key is not taken) so the window's own focus chain reaches the edits.
  bool nativeFields = false;
  Colour markColour = 0xD6D836;  // the highlight of the captions
};

// A dialog of one skin: its controls by the shared rules; Escape stays the dialog's own.
[[nodiscard]] SkinAccessHooks DialogAccessHooks(
    std::function<TSkin*()> skin, std::function<std::string(std::string_view)> pictureName,
    std::function<std::string()> title, bool nativeFields = false);

class SkinAccess final : public AccessibleTree {
 public:
  // Takes the window's navigation keys and publishes the tree on the window's bridge.
  SkinAccess(FormWindow& window, SkinAccessHooks hooks);
  ~SkinAccess() override;
  SkinAccess(const SkinAccess&) = delete;
  SkinAccess& operator=(const SkinAccess&) = delete;

  // Reads the skins again and tells the platform what changed.
  void Refresh();
  // A skin that will be one of the layers: its changes (coming to the front) refresh too.
  void Watch(TSkin& skin);
  // True when the key was taken.
  bool Key(NavigationKey key);
  // The mark shows once a navigation key was used while the window had controls.
  [[nodiscard]] bool MarkShown() const { return markShown_; }
  // The child for a control name, -1 when none.
  [[nodiscard]] int IndexOf(std::string_view controlName) const;
  [[nodiscard]] std::string FocusedName() const;

  // AccessibleTree
  [[nodiscard]] std::string WindowName() const override;
  [[nodiscard]] int ChildCount() const override { return static_cast<int>(entries_.size()); }
  [[nodiscard]] const AccessibleNode* Child(int index) const override;
  [[nodiscard]] int FocusedChild() const override { return focus_; }
  bool DoDefaultAction(int index) override;
  bool SetValue(int index, int value) override;
  bool SetFocus(int index) override;

 private:
  // `skin` and `control` are used only right after Collect made the entry: a skin may go
  // between two refreshes, and only its data here is read then.
  struct Entry {
    TSkin* skin = nullptr;
    TSkinButton* control = nullptr;
    std::string name;  // the control's
    AccessibleNode node;
  };
  [[nodiscard]] std::vector<Entry> Collect();
  [[nodiscard]] AccessibleNode Describe(TSkin& skin, const TSkinButton& c,
                                        const ControlDescription& d) const;
  void RefreshOnce();
  void Announce(const std::vector<Entry>& before);
  void MoveFocus(int index);
  [[nodiscard]] int Step(int from, int direction) const;
  [[nodiscard]] bool Arrow(int direction);
  bool Act(int index);
  [[nodiscard]] bool InRange(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size());
  }

  FormWindow& window_;
  SkinAccessHooks hooks_;
  AccessibilityBridge* bridge_ = nullptr;
  std::vector<Entry> entries_;
  int focus_ = -1;
  // The focused control by skin and name: indices move when a page comes in front.
  const TSkin* focusSkin_ = nullptr;
  std::string focusName_;
  bool markShown_ = false;
  bool refreshing_ = false;
  bool again_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
