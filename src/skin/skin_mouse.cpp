// Mouse interaction: part states, clicks, slider drags, window drags and leave detection.

#include <algorithm>
#include <cstdint>

#include "skin/skin.h"
#include "skin/skin_math.h"

namespace qv {
namespace {

constexpr int kLeaveIntervalMs = 100;

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

bool TSkin::HitTest(const TSkinButton& c, const PixelRect& r, int x, int y) const {
  if (r.right == r.left || r.bottom == r.top) return false;
  if (c.SlantX == 0 && c.SlantY == 0) {
    PixelRect h = r;
    if (c.FitText) {
      if (c.Align == Align::Left) h.left = c.BaseRect.left;
      if (c.Align == Align::Right) h.right = c.BaseRect.right;
      h.top = c.BaseRect.top;
      h.bottom = c.BaseRect.bottom;
    }
    return h.left <= x && x < h.right && h.top <= y && y < h.bottom;
  }
  if (c.SlantY == 0 && !(r.top <= y && y < r.bottom)) return false;
  if (c.SlantX == 0 && !(r.left <= x && x < r.right)) return false;
  // 64-bit sums: slants come from the skin file and may be large.
  using I = std::int64_t;
  const I px = x, py = y, sx = c.SlantX, sy = c.SlantY;
  const I boxLeft = std::min<I>(r.left, r.left + sx), boxRight = std::max<I>(r.right, r.right + sx);
  const I boxTop = std::min<I>(r.top, r.top + sy), boxBottom = std::max<I>(r.bottom, r.bottom + sy);
  if (!(boxLeft <= px && px < boxRight && boxTop <= py && py < boxBottom)) return false;
  const I w = I{r.right} - r.left;
  const I h = I{r.bottom} - r.top;
  const I x0 = sx == 0 ? r.left
                       : ScaledTrunc(I{r.bottom} - py,
                                     static_cast<float>(sx) / static_cast<float>(h), r.left);
  const I y0 =
      sy == 0 ? r.top
              : ScaledTrunc(I{r.right} - px, static_cast<float>(sy) / static_cast<float>(w), r.top);
  return x0 <= px && px < x0 + w && y0 <= py && py < y0 + h;
}

void TSkin::PlaceThumb(TSkinButton& c) {
  PixelRect& t = c.Thumb.rect;
  const int w = t.Width();
  const int h = t.Height();
  if (w <= 0 || h <= 0 || c.Min >= c.Max) {
    t = {};
    return;
  }
  const int v = c.Reversed ? c.Max + c.Min - c.Value : c.Value;
  const PixelRect& track = c.Track.rect;
  const int length =
      c.Vertical ? track.Height() - (c.HasThumb ? h : 0) : track.Width() - (c.HasThumb ? w : 0);
  const int r =
      ScaledTrunc(v - c.Min, static_cast<float>(length) / static_cast<float>(c.Max - c.Min), 0);
  if (c.Vertical) {
    c.ThumbPos = {track.left, track.bottom - (c.HasThumb ? h : 0) - r};
    if (c.HasThumb) t = {track.left, track.bottom - h - r, track.left + w, track.bottom - r};
  } else {
    c.ThumbPos = {track.left + r, t.top};
    if (c.HasThumb) t = {track.left + r, t.top, track.left + r + w, t.bottom};
  }
}

bool TSkin::ValueFromPoint(TSkinButton& c, int x, int y) {
  const PixelRect& track = c.Track.rect;
  int lo = c.Vertical ? track.top : track.left;
  int hi = c.Vertical ? track.bottom : track.right;
  if (c.HasThumb && !c.Thumb.rect.Empty()) {
    const int half = c.Vertical ? c.Thumb.rect.Height() / 2 : c.Thumb.rect.Width() / 2;
    lo += half;
    hi -= half;
  }
  const int offset = c.Vertical ? hi - Clamp(y, lo, hi) : Clamp(x, lo, hi) - lo;
  if (c.Min >= c.Max) return false;
  const int length = hi - lo == 0 ? 1 : hi - lo;
  int v = ScaledTrunc(offset, static_cast<float>(c.Max - c.Min) / static_cast<float>(length), 0);
  v = c.Reversed ? c.Max - v : c.Min + v;
  if (v == c.Value) return false;
  c.Value = Clamp(v, c.Min, c.Max);
  if (!c.Thumb.Held) PlaceThumb(c);
  return true;
}

bool TSkin::DragThumb(TSkinButton& c, int x, int y) {
  PixelRect& t = c.Thumb.rect;
  const PixelRect& track = c.Track.rect;
  if (c.HasThumb) {
    if (c.Vertical) {
      const int h = t.Height();
      int top = y - h / 2;
      if (top + h > track.bottom) top = track.bottom - h;
      if (top < track.top) top = track.top;
      t = {t.left, top, t.right, top + h};
    } else {
      const int w = t.Width();
      int left = x - w / 2;
      if (left + w > track.right) left = track.right - w;
      if (left < track.left) left = track.left;
      t = {left, t.top, left + w, t.bottom};
    }
  } else {
    c.ThumbPos = {Clamp(x, track.left, track.right), Clamp(y, track.top, track.bottom)};
  }
  const int old = c.Value;
  if (ValueFromPoint(c, x, y)) {
    c.Value = old;
    c.Thumb.Clicked = true;
  }
  return c.Thumb.Clicked;
}

bool TSkin::UpdatePart(TSkinButton& c, SkinPartId id, MouseSample m) {
  TSkinPart* p = c.Part(id);
  if (!p) return false;
  const bool pressing = m.active && m.down;
  const bool thumbCaptured = c.Kind == bkSlider && c.CapturedPart == SkinPartId::Thumb;
  if (thumbCaptured && id == SkinPartId::Thumb && c.Visible && c.Enabled && c.Thumb.Held) {
    DragThumb(c, m.x, m.y);
    if (pressing) {
      c.MainPart.Held = true;
      c.MainPart.Clicked = c.Thumb.Clicked;
      return true;
    }
  }
  if (c.CapturedPart != SkinPartId::None && id != SkinPartId::Main && c.CapturedPart != id) {
    return false;
  }
  if (thumbCaptured && c.Visible) {
    if (pressing) {
      c.MainPart.Held = true;
      c.MainPart.Clicked = true;
      return true;
    }
    // A release always counts as over the part.
    m.x = p->rect.left + p->rect.Width() / 2;
    m.y = p->rect.top + p->rect.Height() / 2;
  }

  bool changed = false;
  if (m.active && c.Visible && HitTest(c, p->rect, m.x, m.y)) {
    if (!p->Hover) changed = true;
    p->Hover = true;
    if (p->Pressed) {
      if (!m.down && p->Held) {
        p->Held = p->Pressed = false;
        p->Clicked = true;
        changed = true;
      }
    } else if (m.down) {
      p->Pressed = p->Held = true;
      changed = true;
    }
  } else {
    if (p->Pressed || p->Hover) {
      p->Pressed = p->Hover = false;
      changed = true;
    }
    if (!pressing && p->Held) p->Held = false;
  }

  if (id != SkinPartId::Main) {
    if (c.CapturedPart != SkinPartId::None) {
      if (c.CapturedPart == id && !p->Held) c.CapturedPart = SkinPartId::None;
    } else if (p->Held) {
      c.CapturedPart = id;
    }
  }
  return changed;
}

bool TSkin::UpdateButton(TSkinButton& c, const MouseSample& m) {
  bool changed = UpdatePart(c, SkinPartId::Main, m);
  if (c.Kind == bkSpin) {
    for (SkinPartId id : {SkinPartId::ValueBox, SkinPartId::UpArrow, SkinPartId::DownArrow}) {
      changed = UpdatePart(c, id, m) || changed;
    }
  } else if (c.Kind == bkSlider) {
    // Where the thumb changed, the track under it sees no mouse at all.
    const bool thumb = UpdatePart(c, SkinPartId::Thumb, m);
    const bool track =
        UpdatePart(c, SkinPartId::Track, thumb ? MouseSample{.x = m.x, .y = m.y} : m);
    changed = changed || thumb || track;
  }
  c.NeedsRepaint = changed;
  return changed;
}

void TSkin::SetCursorFor(const TSkinButton* c) {
  if (!platform_.cursor) return;
  bool hand = false;
  if (c) {
    hand = c->Visible && c->Enabled && (c->MainPart.Hover || c->MainPart.Pressed);
  } else {
    for (const TSkinButton& b : buttons_) {
      const TSkinPart& m = b.MainPart;
      if (b.Visible && b.Enabled && (m.Hover || m.Pressed || m.Held || m.Clicked)) hand = true;
    }
  }
  const CursorShape want = hand ? CursorShape::HandPoint : CursorShape::Default;
  if (platform_.cursor->Shape() != want) platform_.cursor->SetShape(want);
}

// True when something was repainted.
bool TSkin::UpdateControls(const MouseSample& m) {
  bool repainted = false;
  for (TSkinButton& c : buttons_) {
    // Controls leaving the hover state are painted before those entering it.
    if (UpdateButton(c, m) && !c.MainPart.Hover) {
      RepaintButton(c);
      c.NeedsRepaint = false;
      repainted = true;
    }
    if (!captured_ && c.MainPart.Held) captured_ = &c;
  }
  for (TSkinButton& c : buttons_) {
    if (!c.NeedsRepaint) continue;
    RepaintButton(c);
    c.NeedsRepaint = false;
    repainted = true;
  }
  SetCursorFor(nullptr);
  return repainted;
}

// A press held on the control that took it; true when the control was repainted.
bool TSkin::UpdateCaptured(const MouseSample& m) {
  TSkinButton& c = *captured_;
  const bool repainted = UpdateButton(c, m);
  if (repainted) {
    SetCursorFor(&c);
    RepaintButton(c);
  }
  if (!c.MainPart.Held) captured_ = nullptr;
  return repainted;
}

// The window follows the cursor's screen position, not the sample's, which moves with it.
void TSkin::DragWindow(const MouseSample& m) {
  if (!m.active || !m.down) {
    windowDrag_ = false;
    return;
  }
  if (!platform_.cursor) return;
  const PixelPoint p = platform_.cursor->Position();
  if (p == lastCursorPos_) return;
  const PixelRect b = owner_.Bounds();
  const int dx = p.x - lastCursorPos_.x;
  const int dy = p.y - lastCursorPos_.y;
  owner_.SetBounds({b.left + dx, b.top + dy, b.right + dx, b.bottom + dy});
  lastCursorPos_ = p;
}

void TSkin::SkinMouse(const MouseSample& sample) {
  MouseSample m = sample;
  // After a delivered click the press that follows counts only once the button was seen up.
  if (!m.down) {
    ignorePress_ = false;
  } else if (ignorePress_) {
    m.down = false;
  }
  if (windowDrag_) {
    DragWindow(m);
    return;
  }

  bool changed = false;
  if (captured_) {
    const bool repainted = UpdateCaptured(m);
    changed = repainted || !captured_;  // a release ends the capture
  } else {
    changed = UpdateControls(m);
    // A press on no control drags the window. The window manager's move wins, and the rest
    // of this press is its own; only without one does the skin follow the cursor.
    if (m.active && m.down && !captured_) {
      if (owner_.StartSystemMove()) {
        ignorePress_ = true;
      } else {
        lastCursorPos_ = platform_.cursor ? platform_.cursor->Position() : PixelPoint{};
        windowDrag_ = true;
      }
      changed = true;
    }
  }
  FlushSkin(false);
  const DispatchResult dispatched = Dispatch(m);
  if (dispatched == DispatchResult::SkinDestroyed) return;
  if (changed || dispatched == DispatchResult::Acted) RestartLeaveTimer();
}

TSkin::DispatchResult TSkin::Deliver(TSkinButton& c, const MouseSample& m) {
  RepaintButton(c);
  if (!handler_) return DispatchResult::Acted;
  if (!m.active || !m.down) ignorePress_ = !m.down;
  const std::shared_ptr<bool> alive = alive_;
  const SkinClickHandler handler = handler_;
  handler(*this, c);
  if (!*alive) return DispatchResult::SkinDestroyed;
  // The latch is for a press made while the handler ran its own loops (a menu, a dialog): with
  // the button up again by now, the next press is the user's next click, even when it comes
  // in one batch with its release and no move before it.
  if (ignorePress_ && platform_.cursor && !platform_.cursor->PrimaryButtonDown()) {
    ignorePress_ = false;
  }
  return DispatchResult::Acted;
}

// A check box toggles; a radio button only checks, and unchecks the rest of its group.
TSkin::ClickEffect TSkin::ClickCheck(TSkinButton& c) {
  if (c.Group >= 0 && c.Checked) return ClickEffect::None;
  SetButtonChecked(c.Name, c.Group < 0 ? !c.Checked : true);
  return ClickEffect::Deliver;
}

// An arrow steps the value by one within its range; a click that changes nothing is not told.
TSkin::ClickEffect TSkin::ClickSpin(TSkinButton& c) {
  const bool up = c.UpArrow.Clicked;
  const bool down = c.DownArrow.Clicked;
  c.ValueBox.Clicked = c.UpArrow.Clicked = c.DownArrow.Clicked = false;
  const int old = c.Value;
  if (up && c.Value + 1 <= c.Max) ++c.Value;
  if (down && c.Value - 1 >= c.Min) --c.Value;
  if (c.Value == old) return ClickEffect::None;
  const std::string s = std::to_string(c.Value);
  c.Text = std::u16string(s.begin(), s.end());
  return ClickEffect::Deliver;
}

// The value follows the point on the track; every new value is told, also while dragging.
TSkin::ClickEffect TSkin::ClickSlider(TSkinButton& c, const MouseSample& m) {
  const bool moved = c.Thumb.Clicked;
  const bool track = c.Track.Clicked;
  c.Thumb.Clicked = c.Track.Clicked = false;
  if (!moved && !track) return ClickEffect::None;
  const bool changed = ValueFromPoint(c, m.x, m.y);
  if (moved && (!m.active || !m.down)) {
    // The thumb snaps to its value when the drag ends; show it there.
    const PixelRect before = c.Thumb.rect;
    PlaceThumb(c);
    if (!changed && c.Thumb.rect != before) {
      RepaintButton(c);
      FlushSkin(false);
      return ClickEffect::Repainted;
    }
  }
  return changed ? ClickEffect::Deliver : ClickEffect::None;
}

TSkin::DispatchResult TSkin::Dispatch(const MouseSample& m) {
  DispatchResult result = DispatchResult::Idle;
  for (TSkinButton& c : buttons_) {
    if (!c.MainPart.Clicked) continue;
    c.MainPart.Clicked = false;
    if (!c.Enabled) continue;
    ClickEffect effect = ClickEffect::Deliver;
    switch (c.Kind) {
      case bkCheck:
        effect = ClickCheck(c);
        break;
      case bkSpin:
        effect = ClickSpin(c);
        break;
      case bkSlider:
        effect = ClickSlider(c, m);
        break;
      case bkButton:
        break;
    }
    if (effect == ClickEffect::None) continue;
    result = DispatchResult::Acted;
    if (effect == ClickEffect::Deliver && Deliver(c, m) == DispatchResult::SkinDestroyed) {
      return DispatchResult::SkinDestroyed;
    }
  }
  return result;
}

void TSkin::RestartLeaveTimer() {
  if (!leaveTimer_) return;
  leaveTimer_->SetInterval(kLeaveIntervalMs);
  leaveTimer_->Start();
}

void TSkin::LeaveTick() {
  if (!view_) {
    leaveTimer_->Stop();
    return;
  }
  if (platform_.cursor && platform_.cursor->PrimaryButtonDown()) return;
  if (view_->UnderCursor() && owner_.IsForeground()) return;
  const std::shared_ptr<bool> alive = alive_;
  SkinMouseLeave();
  if (*alive) leaveTimer_->Stop();
}

}  // namespace qv
