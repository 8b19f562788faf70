// The reading order, the keyboard focus and the accessible objects of one skinned window.

#include "skin/skin_access.h"

#include <algorithm>
#include <utility>

#include "base/utf16.h"

namespace qv {
namespace {

// A check control with Group >= 0 reads as a radio button and one with Group -1 as a check box;
// spins and sliders keep their own roles, and plain buttons end as push buttons.
AccessibleRole RoleOfKind(const TSkinButton& c) {
  switch (c.Kind) {
    case bkCheck:
      return c.Group >= 0 ? AccessibleRole::RadioButton : AccessibleRole::CheckBox;
    case bkSpin:
      return AccessibleRole::SpinBox;
    case bkSlider:
      return AccessibleRole::Slider;
    case bkButton:
      break;
  }
  return AccessibleRole::PushButton;
}

// Roles with a default action for Act; spin boxes, sliders, static text and pictures have none, so
// they change only through Arrow or SetValue.
bool Pressable(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton:
    case AccessibleRole::CheckBox:
    case AccessibleRole::RadioButton:
    case AccessibleRole::PageTab:
    case AccessibleRole::ListItem:
      return true;
    default:
      return false;
  }
}

bool TakesFocus(AccessibleRole role) {
  return role != AccessibleRole::StaticText && role != AccessibleRole::Picture;
}

}  // namespace

// Leaves shown true and role unset unless the name starts with "Caption" or is "Message" (e.g.
// "CaptionTitle" becomes static text). A control with drawn text keeps an empty name, so Describe
// falls back to that text.
ControlDescription DescribeSkinControl(
    const TSkinButton& c, const std::function<std::string(std::string_view)>& pictureName) {
  ControlDescription d;
  const std::string_view name = c.Name;
  if (name.starts_with("Caption") || name == "Message") d.role = AccessibleRole::StaticText;
  if (c.Text.empty() && pictureName) d.name = pictureName(name);
  return d;
}

// One layer with no `after`, so the controls read in the skin's order; cancelControls stays empty,
// so Key leaves Escape untaken.
SkinAccessHooks DialogAccessHooks(std::function<TSkin*()> skin,
                                  std::function<std::string(std::string_view)> pictureName,
                                  std::function<std::string()> title, bool nativeFields) {
  return {
      .layers =
          [skin = std::move(skin)] {
            std::vector<SkinLayer> layers;
            if (TSkin* s = skin()) layers.push_back({s, {}});
            return layers;
          },
      .describe = [pictureName = std::move(pictureName)](
                      const TSkinButton& c) { return DescribeSkinControl(c, pictureName); },
      .windowName = std::move(title),
      .cancelControls = {},
      .nativeFields = nativeFields,
  };
}

// The key handler captures this, so the destructor must clear it; with no bridge the tree is never
// published and Announce does nothing.
SkinAccess::SkinAccess(FormWindow& window, SkinAccessHooks hooks)
    : window_(window), hooks_(std::move(hooks)), bridge_(window.Accessibility()) {
  window_.SetNavigationKeyHandler([this](NavigationKey key) { return Key(key); });
  if (bridge_ != nullptr) bridge_->SetTree(this);
}

// Clearing the shared flag tells observers set up by Watch, and any Act or SetValue still running
// below, that the object is gone, even while they hold a copy of the flag.
SkinAccess::~SkinAccess() {
  *alive_ = false;
  window_.SetNavigationKeyHandler({});
  if (bridge_ != nullptr) bridge_->SetTree(nullptr);
}

// The description's role and name win over the kind and the drawn text, and focus needs an enabled
// control of a focusable role.
AccessibleNode SkinAccess::Describe(TSkin& skin, const TSkinButton& c,
                                    const ControlDescription& d) const {
  AccessibleNode node;
  node.role = d.role.value_or(RoleOfKind(c));
  node.name = d.name.empty() ? Utf16ToUtf8(c.Text) : d.name;
  const bool focusable = c.Enabled && TakesFocus(node.role);
  node.states = {.focusable = focusable,
                 .focused = false,
                 .pressed = c.MainPart.Pressed && c.MainPart.Hover,
                 .checked = c.Checked,
                 .disabled = !c.Enabled,
                 .selected = c.Checked && (node.role == AccessibleRole::PageTab ||
                                           node.role == AccessibleRole::ListItem)};
  // The control's image rectangle is shifted by the window's origin plus the image's position:
  // window left 100, image x 10 and control left 5 give a screen left of 115.
  const PixelRect w = window_.Bounds();
  const PixelPoint at = skin.SkinImage().Position();
  const PixelRect& r = c.BaseRect;
  const int dx = w.left + at.x;
  const int dy = w.top + at.y;
  node.screenRect = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  if (c.Kind == bkSpin || c.Kind == bkSlider) {
    // Bounds are ordered, so Min 10 and Max 0 still give the range 0 to 10.
    node.value = AccessibleValue{std::min(c.Min, c.Max), std::max(c.Min, c.Max), c.Value};
  }
  // Act checks this flag before pressing anything.
  node.hasAction = focusable && Pressable(node.role);
  return node;
}

void SkinAccess::Watch(TSkin& skin) {
  // The guard outlives this object.
  skin.SetChangeObserver([this, alive = std::weak_ptr<bool>(alive_)] {
    if (const auto a = alive.lock(); a && *a) Refresh();
  });
}

// Each layer's shown controls are read in skin order, then every further layer is spliced in after
// its `after` control of the first layer, or appended. First layer TabA, TabB, OK and a second
// after TabB holding F1, F2 give TabA, TabB, F1, F2, OK; a third layer also after TabB lands
// before F1.
std::vector<SkinAccess::Entry> SkinAccess::Collect() {
  std::vector<Entry> out;
  if (!hooks_.layers) return out;
  const std::vector<SkinLayer> layers = hooks_.layers();
  std::vector<std::vector<Entry>> read(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    TSkin* skin = layers[i].skin;
    if (skin == nullptr) continue;
    Watch(*skin);
    for (TSkinButton& c : skin->Buttons()) {
      if (c.Placeholder || !c.Visible || c.BaseRect.Empty()) continue;
      const ControlDescription d = hooks_.describe ? hooks_.describe(c) : ControlDescription{};
      if (!d.shown) continue;
      read[i].push_back({skin, &c, c.Name, Describe(*skin, c, d)});
    }
  }
  if (read.empty()) return out;
  out = std::move(read[0]);
  for (std::size_t i = 1; i < read.size(); ++i) {
    auto at = out.end();
    if (!layers[i].after.empty()) {
      const auto found = std::find_if(out.begin(), out.end(), [&](const Entry& e) {
        // Only controls of the first layer's skin match, so a layer never attaches after a control
        // spliced in from another.
        return e.skin == layers[0].skin && e.name == layers[i].after;
      });
      if (found != out.end()) at = found + 1;
    }
    out.insert(at, std::make_move_iterator(read[i].begin()),
               std::make_move_iterator(read[i].end()));
  }
  return out;
}

// Nested calls, such as a change observer firing during a pass, only set again_, and the outer
// loop runs another full pass afterwards.
void SkinAccess::Refresh() {
  // Acting on a control repaints it, which tells its skin's changes again: one pass at a time.
  if (refreshing_) {
    again_ = true;
    return;
  }
  refreshing_ = true;
  do {
    again_ = false;
    RefreshOnce();
  } while (again_);
  refreshing_ = false;
}

void SkinAccess::RefreshOnce() {
  std::vector<Entry> before = std::exchange(entries_, Collect());
  focus_ = -1;
  // The focus is found again by skin and name, not index, and only if that control can still take
  // it; with duplicate names in a skin the last match wins.
  for (int i = 0; i < ChildCount(); ++i) {
    const Entry& e = entries_[static_cast<std::size_t>(i)];
    if (e.skin == focusSkin_ && e.name == focusName_ && e.node.states.focusable) {
      focus_ = i;
    }
  }
  if (focus_ < 0) {
    focusSkin_ = nullptr;
    focusName_.clear();
  }
  // A window without controls (a dialog between its runs) starts again without the mark.
  if (entries_.empty()) markShown_ = false;
  if (focus_ >= 0) entries_[static_cast<std::size_t>(focus_)].node.states.focused = true;
  // Only skins that are on the window now are touched: the others may be gone.
  for (const Entry& e : entries_) {
    // focusSkin_ is null whenever focus_ is -1, so the focused entry is read only when one exists.
    // Only the focus skin shows a mark, and a skin is touched only when its mark differs.
    const TSkinButton* mark = markShown_ && e.skin == focusSkin_
                                  ? entries_[static_cast<std::size_t>(focus_)].control
                                  : nullptr;
    if (e.skin->FocusMark() != mark) e.skin->SetFocusMark(mark, hooks_.markColour);
  }
  Announce(before);
}

// A change in which skin and control pairs are listed is sent as one Children event for the whole
// tree plus Focus. Otherwise each child is compared and only a changed name, value or state, or a
// newly gained focus, is sent.
void SkinAccess::Announce(const std::vector<Entry>& before) {
  if (bridge_ == nullptr) return;
  const bool sameChildren = before.size() == entries_.size() &&
                            std::equal(before.begin(), before.end(), entries_.begin(),
                                       [](const Entry& a, const Entry& b) {
                                         return a.skin == b.skin && a.control == b.control;
                                       });
  if (!sameChildren) {
    bridge_->Notify(AccessibleChange::Children, -1);
    if (focus_ >= 0) bridge_->Notify(AccessibleChange::Focus, focus_);
    return;
  }
  for (int i = 0; i < ChildCount(); ++i) {
    const AccessibleNode& was = before[static_cast<std::size_t>(i)].node;
    const AccessibleNode& now = entries_[static_cast<std::size_t>(i)].node;
    if (was.name != now.name) bridge_->Notify(AccessibleChange::Name, i);
    if (was.value != now.value) bridge_->Notify(AccessibleChange::Value, i);
    AccessibleStates wasStates = was.states;
    // Focused is left out of the state comparison, so focus moving from child 2 to child 3 sends
    // just Focus for child 3.
    wasStates.focused = now.states.focused;
    if (wasStates != now.states) bridge_->Notify(AccessibleChange::State, i);
    if (now.states.focused && !was.states.focused) bridge_->Notify(AccessibleChange::Focus, i);
  }
}

std::string SkinAccess::WindowName() const {
  return hooks_.windowName ? hooks_.windowName() : std::string();
}

const AccessibleNode* SkinAccess::Child(int index) const {
  return InRange(index) ? &entries_[static_cast<std::size_t>(index)].node : nullptr;
}

int SkinAccess::IndexOf(std::string_view controlName) const {
  for (int i = 0; i < ChildCount(); ++i) {
    if (entries_[static_cast<std::size_t>(i)].name == controlName) return i;
  }
  return -1;
}

std::string SkinAccess::FocusedName() const {
  return InRange(focus_) ? entries_[static_cast<std::size_t>(focus_)].name : std::string();
}

// Refresh derives focus_ from the stored identity, so moving to a control that cannot take the
// focus leaves no focus at all.
void SkinAccess::MoveFocus(int index) {
  if (!InRange(index)) return;
  const Entry& e = entries_[static_cast<std::size_t>(index)];
  focusSkin_ = e.skin;
  focusName_ = e.name;
  Refresh();
}

// The next control that takes the focus, round the window.
int SkinAccess::Step(int from, int direction) const {
  const int n = ChildCount();
  for (int k = 1; k <= n; ++k) {
    // Wraps both ways: with 5 children, from 4 forward gives 0 and from 0 backward gives 4. From
    // -1 or ChildCount the first step lands on the first or last child, and k = n comes back to
    // from itself.
    const int i = ((from + direction * k) % n + n) % n;
    if (entries_[static_cast<std::size_t>(i)].node.states.focusable) return i;
  }
  return -1;
}

bool SkinAccess::Act(int index) {
  if (!InRange(index)) return false;
  Entry& e = entries_[static_cast<std::size_t>(index)];
  if (!e.node.hasAction) return false;
  // The copy keeps the flag alive if pressing destroys this object; then only the local result is
  // used.
  const std::shared_ptr<bool> alive = alive_;
  const TSkin::KeyAction acted = e.skin->PressControl(*e.control);
  if (!*alive) return acted != TSkin::KeyAction::Nothing;
  Refresh();
  return acted != TSkin::KeyAction::Nothing;
}

// Arrows change a value, or move through a group of radio buttons and choose as they go.
bool SkinAccess::Arrow(int direction) {
  if (!InRange(focus_)) return false;
  Entry& e = entries_[static_cast<std::size_t>(focus_)];
  TSkinButton& c = *e.control;
  if (c.Kind == bkSpin || c.Kind == bkSlider) {
    // The thumb follows the arrow's direction on the screen, also on a reversed track.
    const int step = c.Kind == bkSlider && c.Reversed ? -direction : direction;
    const std::shared_ptr<bool> alive = alive_;
    (void)e.skin->SetControlValue(c, c.Value + step);
    if (*alive) Refresh();
    return true;
  }
  // Other controls leave the arrows untaken; spins and sliders take them even when the value
  // cannot move.
  if (c.Kind != bkCheck || c.Group < 0) return false;
  const int n = ChildCount();
  // Walks round from the focus, never to itself, to the next focusable check control of the same
  // skin and group, focuses it and presses it; with none found the key is still taken.
  for (int k = 1; k < n; ++k) {
    const int i = ((focus_ + direction * k) % n + n) % n;
    const Entry& other = entries_[static_cast<std::size_t>(i)];
    if (other.skin != e.skin || other.control->Kind != bkCheck || other.control->Group != c.Group ||
        !other.node.states.focusable) {
      continue;
    }
    MoveFocus(i);
    (void)Act(focus_);
    return true;
  }
  return true;
}

bool SkinAccess::Key(NavigationKey key) {
  Refresh();
  switch (key) {
    case NavigationKey::Next:
    case NavigationKey::Previous: {
      if (entries_.empty()) return false;
      const int direction = key == NavigationKey::Next ? 1 : -1;
      markShown_ = true;
      // With no focus the search starts just outside the list, so Next lands on the first
      // focusable control and Previous on the last.
      const int from = focus_ >= 0 ? focus_ : (direction > 0 ? -1 : ChildCount());
      const int next = Step(from, direction);
      // Wrapped means the step passed an end or came back to the focus: 4 children, focus 3 and
      // Next give 0.
      const bool wrapped = focus_ >= 0 && (direction > 0 ? next <= focus_ : next >= focus_);
      if (hooks_.nativeFields && wrapped) {
        focusSkin_ = nullptr;
        focusName_.clear();
        Refresh();
        return false;
      }
      if (next >= 0) MoveFocus(next);
      // Draws the mark set above even when no control was stepped to.
      Refresh();
      return true;
    }
    // Arrows count only once the mark shows; Left and Down step down, Right and Up step up.
    case NavigationKey::Left:
    case NavigationKey::Down:
      return markShown_ && Arrow(-1);
    case NavigationKey::Right:
    case NavigationKey::Up:
      return markShown_ && Arrow(1);
    case NavigationKey::Press:
      if (!markShown_ || !InRange(focus_)) return false;
      (void)Act(focus_);
      return true;
    case NavigationKey::Confirm:
      // Return presses a focused push button; elsewhere it keeps its meaning in the
      // dialogs: OK. Check boxes and radio buttons take Space, as on every desktop.
      if (!markShown_ || !InRange(focus_)) return false;
      if (const AccessibleNode& n = entries_[static_cast<std::size_t>(focus_)].node;
          !n.hasAction || n.role != AccessibleRole::PushButton) {
        return false;
      }
      (void)Act(focus_);
      return true;
    case NavigationKey::Cancel:
      for (const std::string& name : hooks_.cancelControls) {
        const int i = IndexOf(name);
        if (InRange(i) && entries_[static_cast<std::size_t>(i)].node.hasAction) {
          (void)Act(i);
          return true;
        }
      }
      return false;
  }
  return false;
}

bool SkinAccess::DoDefaultAction(int index) {
  Refresh();
  return Act(index);
}

bool SkinAccess::SetValue(int index, int value) {
  Refresh();
  if (!InRange(index)) return false;
  Entry& e = entries_[static_cast<std::size_t>(index)];
  const std::shared_ptr<bool> alive = alive_;
  const TSkin::KeyAction acted = e.skin->SetControlValue(*e.control, value);
  if (*alive) Refresh();
  return acted != TSkin::KeyAction::Nothing;
}

bool SkinAccess::SetFocus(int index) {
  Refresh();
  if (!InRange(index) || !entries_[static_cast<std::size_t>(index)].node.states.focusable) {
    return false;
  }
  markShown_ = true;
  MoveFocus(index);
  return true;
}

}  // namespace qv
