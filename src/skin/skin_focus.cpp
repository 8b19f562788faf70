// Keyboard use of a skin: the focus mark, and controls worked without the mouse the way a
// click or a drag works them.

#include <algorithm>
#include <string>

#include "skin/skin.h"

namespace qv {
namespace {

// Thick enough to see on the busy pictures of a skin, thin enough to leave the caption alone.
constexpr int kMarkWidth = 2;

}  // namespace

void TSkin::TellChange() {
  if (!changeObserver_) return;
  // The observer may look at the skin again; a copy survives its own replacement.
  const std::function<void()> observer = changeObserver_;
  observer();
}

// The mark follows the control's own shape, slanted ones included, so that repainting the
// control from its state pictures takes every pixel of the mark away again.
void TSkin::DrawFocusMark(const TSkinButton& c) {
  // A spin repaints its value box and arrows only: the mark frames the value box.
  const PixelRect shape = c.Kind == bkSpin ? c.ValueBox.rect : c.BaseRect;
  const auto inside = [&](int x, int y) {
    return composed_.Contains(x, y) && HitTest(c, shape, x, y);
  };
  const PixelRect area = Intersect(StateReadArea(c), composed_.Bounds());
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!inside(x, y)) continue;
      const bool edge = !inside(x - kMarkWidth, y) || !inside(x + kMarkWidth, y) ||
                        !inside(x, y - kMarkWidth) || !inside(x, y + kMarkWidth);
      if (edge) composed_.SetPixel(x, y, focusColour_);
    }
  }
  MarkDirty(area);
}

void TSkin::SetFocusMark(const TSkinButton* control, Colour colour) {
  if (control == focusMark_ && colour == focusColour_) return;
  const TSkinButton* old = focusMark_;
  focusMark_ = control;
  focusColour_ = colour;
  // Repainting the old control from its state pictures takes its mark away.
  if (old != nullptr) {
    for (TSkinButton& c : buttons_) {
      if (&c == old) RepaintButton(c);
    }
  }
  if (control != nullptr) {
    for (TSkinButton& c : buttons_) {
      if (&c == control) RepaintButton(c);
    }
  }
  FlushSkin(false);
}

TSkin::KeyAction TSkin::DeliverKey(TSkinButton& c) {
  RepaintButton(c);
  FlushSkin(false);
  if (!handler_) return KeyAction::Acted;
  const std::shared_ptr<bool> alive = alive_;
  const SkinClickHandler handler = handler_;
  handler(*this, c);
  return *alive ? KeyAction::Acted : KeyAction::SkinDestroyed;
}

TSkin::KeyAction TSkin::PressControl(TSkinButton& c) {
  if (!c.Visible || !c.Enabled) return KeyAction::Nothing;
  switch (c.Kind) {
    case bkButton:
      return DeliverKey(c);
    case bkCheck:
      if (ClickCheck(c) == ClickEffect::None) return KeyAction::Nothing;
      return DeliverKey(c);
    case bkSpin:
    case bkSlider:
      break;
  }
  return KeyAction::Nothing;
}

TSkin::KeyAction TSkin::SetControlValue(TSkinButton& c, int value) {
  if (!c.Visible || !c.Enabled || (c.Kind != bkSpin && c.Kind != bkSlider)) {
    return KeyAction::Nothing;
  }
  const int v = std::clamp(value, std::min(c.Min, c.Max), std::max(c.Min, c.Max));
  if (v == c.Value) return KeyAction::Nothing;
  c.Value = v;
  if (c.Kind == bkSpin) {
    const std::string s = std::to_string(v);
    c.Text = std::u16string(s.begin(), s.end());
  } else if (!c.Thumb.Held) {
    PlaceThumb(c);
  }
  return DeliverKey(c);
}

}  // namespace qv
