// Painting controls into the composed picture and handing it to the screen.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "skin/skin.h"
#include "skin/skin_math.h"

namespace qv {
namespace {

// Picks a font in the same order of states as PartStateImage: checked, then disabled, then hover
// with press, then hover. Fonts come from one control and states from another, so PaintLinked can
// draw a linked control's text by the linking control's state.
const TSkinFontSpec& FontFor(const TSkinButton& fontsOf, const TSkinButton& stateOf) {
  if (stateOf.Checked) return fontsOf.DownFont;
  if (!stateOf.Enabled) return fontsOf.DisableFont;
  if (stateOf.MainPart.Hover && stateOf.MainPart.Pressed) return fontsOf.DownFont;
  if (stateOf.MainPart.Hover) return fontsOf.OverFont;
  return fontsOf.NormalFont;
}

const CutPicture* StatePicture(const std::optional<CutPicture>& picture) {
  return picture ? &*picture : nullptr;
}

}  // namespace

// Example: BaseRect 10,20,50,40 with SlantX -5 and SlantY 3 gives the slanted box 5,23,51,43. With
// the arrow strip 35,20,50,40 the union is 5,20,51,43. Values beyond int are clamped, not wrapped.
PixelRect TSkin::StateReadArea(const TSkinButton& c) {
  // As CopyFromState walks a slanted control: its rows move by SlantY and start between the
  // left edge and SlantX beside it.
  using I = std::int64_t;
  const PixelRect& r = c.BaseRect;
  const I left = I{r.left} + std::min(0, c.SlantX);
  const I right = I{r.right} + std::max(0, c.SlantX) + 1;
  const I top = I{r.top} + c.SlantY;
  const I bottom = I{r.bottom} + c.SlantY;
  const auto fit = [](I v) {
    return static_cast<int>(
        std::clamp<I>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  const PixelRect slanted{fit(left), fit(top), fit(right), fit(bottom)};
  // A spin's arrows are 15 pixels wide however narrow the control is.
  const PixelRect arrows{fit(I{r.right} - 15), r.top, r.right, r.bottom};
  return Unite(Unite(r, slanted), arrows);
}

// When disabled, the normal picture stands in if the skin has no disable picture. A state whose
// picture is absent yields null, which CopyFromState skips.
const CutPicture* TSkin::PartStateImage(const TSkinButton& c, const TSkinPart& p) const {
  if (c.Checked) return StatePicture(states_.down);
  if (!c.Enabled) return states_.disable ? &*states_.disable : StatePicture(states_.normal);
  if (p.Hover && p.Pressed) return StatePicture(states_.down);
  if (p.Hover) return StatePicture(states_.over);
  return StatePicture(states_.normal);
}

const TSkinFontSpec& TSkin::StateFont(const TSkinButton& c) const {
  return FontFor(c, c);
}

// Clipping to the description's bounds keeps the area handed to FlushSkin inside the composed
// picture. dirty_ is set even when the clipped area is empty.
void TSkin::MarkDirty(const PixelRect& area) {
  dirtyArea_ = Unite(dirtyArea_, Intersect(area, DescriptionBounds()));
  dirty_ = true;
}

// Rectangles are in description units: Pixels converts each one to the composed picture's pixels
// for the copy, while the dirty area stays in description units.
void TSkin::CopyFromState(const CutPicture* image, const TSkinButton& c, const PixelRect& rect) {
  if (!image) return;
  if (c.SlantX == 0 && c.SlantY == 0) {
    image->CopyTo(composed_, Pixels(rect));
    MarkDirty(rect);
    return;
  }
  // 64-bit rows and columns: slants come from the skin file and may be large; what falls
  // outside the picture is not copied.
  using I = std::int64_t;
  const I l = c.BaseRect.left;
  const I w = c.BaseRect.Width();
  const I t = I{c.BaseRect.top} + c.SlantY;
  const I b = I{c.BaseRect.bottom} + c.SlantY;
  // The horizontal shift is spread over the control's height b - t. The loop below never runs for
  // a zero height.
  const float ratio = static_cast<float>(c.SlantX) / static_cast<float>(b - t);
  const PixelRect bounds = DescriptionBounds();
  const I width = bounds.right;
  // Rows are clipped to the top and bottom of the description bounds. Each row is one pixel high
  // and as wide as BaseRect, clamped to 0..width, so a row wholly off either side becomes empty.
  for (I y = std::max<I>(t, 0); y < std::min<I>(b, I{bounds.bottom}); ++y) {
    // With only a vertical slant every row keeps the left edge. Otherwise the start comes from
    // ScaledTrunc of the row's distance above the bottom, b - y.
    const I x0 = c.SlantX == 0 ? l : ScaledTrunc(b - y, ratio, l);
    const I x1 = std::clamp<I>(x0 + w, 0, width);
    const PixelRect row{static_cast<int>(std::clamp<I>(x0, 0, width)), static_cast<int>(y),
                        static_cast<int>(x1), static_cast<int>(y + 1)};
    image->CopyTo(composed_, Pixels(row));
    MarkDirty(row);
  }
}

TSkin::TextLayout TSkin::TextLayoutOf(const TSkinButton& c) {
  // Example: Align::Left with TextRect 10,0,100,20 gives rect 14,0,100,20 with a left,
  // single-line, vertically centred, end-ellipsis, no-prefix format. Centred text keeps the rect
  // as it is.
  TextLayout layout{.rect = c.TextRect, .format = kTextAlignCenter};
  if (c.Align == Align::Left) {
    layout.format = kTextAlignLeft;
    layout.rect.left += 4;
  } else if (c.Align == Align::Right) {
    layout.format = kTextAlignRight;
    layout.rect.right -= 4;
  }
  layout.format |= c.WordWrap ? kTextWordBreak | kTextNoPrefix
                              : kTextSingleLine | kTextVCenter | kTextEndEllipsis | kTextNoPrefix;
  return layout;
}

TextFit TSkin::FitControlText(const TSkinButton& c, std::u16string_view text,
                              const TSkinFontSpec& spec) const {
  const TextLayout layout = TextLayoutOf(c);
  return FitText(*platform_.text, layout.rect, text, RenderFont(spec), layout.format, scale_);
}

TextFit TSkin::FittedText(const TSkinButton& c, const TSkinFontSpec& spec) const {
  // Without a text renderer nothing can be measured, so the unshrunk font is reported as whole.
  if (!platform_.text) return {.font = RenderFont(spec), .whole = true, .size = {}, .room = {}};
  return FitControlText(c, c.Text, spec);
}

void TSkin::DrawControlText(const TSkinButton& c, const TSkinFontSpec& spec) {
  if (c.Text.empty() || !platform_.text) return;
  // A spin's value is drawn centred in ValueBox with the skin's font as it is, without fitting.
  if (c.Kind == bkSpin) {
    const unsigned format = kTextAlignCenter | kTextVCenter | kTextSingleLine | kTextEndEllipsis;
    platform_.text->Draw(ComposedView(), c.ValueBox.rect, c.Text, RenderFont(spec), format);
    MarkDirty(c.ValueBox.rect);
    return;
  }
  const TextFont font = FitControlText(c, c.Text, spec).font;
  auto [r, format] = TextLayoutOf(c);
  // Wrapped text is centred by hand: a 40-high rect holding 24 pixels of text moves top down by 8.
  // Taller text moves top up, and the Intersect with TextRect then cuts it off.
  if (c.WordWrap) {
    const PixelSize size = platform_.text->MeasureAt(r, c.Text, font, format, scale_);
    r.top += (r.Height() - size.height) / 2;
    format |= kTextVCenter;
  }
  r = Intersect(r, c.TextRect);
  if (r.Empty()) return;
  platform_.text->Draw(ComposedView(), r, c.Text, font, format);
  MarkDirty(r);
}

void TSkin::DrawThumb(const TSkinButton& c) {
  const auto index = static_cast<std::size_t>(c.ThumbIndex) * 2;
  if (!images_.thumbs[index]) return;
  const Bitmap& thumb = *images_.thumbs[index];
  const Colour key = images_.thumbKeys[index].value_or(0);
  const std::uint8_t k[3] = {static_cast<std::uint8_t>(key >> 16),
                             static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
  const PixelRect r = Pixels(c.Thumb.rect);
  // The copied area is the thumb rect in pixels, cut to both the composed picture and the thumb
  // bitmap placed at the rect's top-left corner.
  const PixelRect area = Intersect(Intersect(r, composed_.Bounds()),
                                   {r.left, r.top, r.left + thumb.Width(), r.top + thumb.Height()});
  for (int y = area.top; y < area.bottom; ++y) {
    // Pixels take three bytes each; src starts at the same offset into the bitmap that area has
    // from r.
    const std::uint8_t* src = thumb.Row(y - r.top) + (area.left - r.left) * 3;
    std::uint8_t* dst = composed_.Row(y) + area.left * 3;
    for (int x = area.left; x < area.right; ++x, src += 3, dst += 3) {
      // Pixels equal to the key colour are left alone, so the track shows through; with no key set
      // the key is 0.
      if (src[0] == k[0] && src[1] == k[1] && src[2] == k[2]) continue;
      std::memcpy(dst, src, 3);
    }
  }
  // The dirty mark is in description units, as MarkDirty expects, not the pixel rectangle r.
  MarkDirty(c.Thumb.rect);
}

void TSkin::PaintSlider(const TSkinButton& c) {
  // The whole track is painted in the normal picture first, then the down picture goes over the
  // part up to the thumb. A disabled slider shows the track only.
  CopyFromState(StatePicture(states_.normal), c, c.Track.rect);
  if (!c.Enabled) return;
  PixelRect fill = c.Track.rect;
  const PixelRect& t = c.Thumb.rect;
  if (c.Vertical) {
    // Example: a horizontal track 0,0,100,10 with thumb 40,0,60,10 fills to right = 50, the
    // thumb's middle. Without a thumb the fill ends at ThumbPos.
    fill.bottom = c.HasThumb ? t.top + t.Height() / 2 : c.ThumbPos.y;
  } else {
    fill.right = c.HasThumb ? t.left + t.Width() / 2 : c.ThumbPos.x;
  }
  CopyFromState(StatePicture(states_.down), c, fill);
  // Without a thumb of its own size the slider shows its fill only.
  if (c.HasThumb) DrawThumb(c);
}

void TSkin::PaintLinked(const TSkinButton& c) {
  const TSkinButton* f = FindButton(c.LinkedName);
  // Nothing of the link is drawn when the named control is missing or hidden.
  if (!f || !f->Visible) return;
  const CutPicture* image = StatePicture(states_.normal);
  if (c.Checked) {
    image = StatePicture(states_.down);
  } else if (!c.Enabled || !c.MainPart.Hover) {
    image = StatePicture(states_.normal);
  } else if (c.MainPart.Pressed) {
    image = StatePicture(states_.down);
  } else {
    image = StatePicture(states_.over);
  }
  if (image) {
    image->CopyTo(composed_, Pixels(c.LinkedRect));
    MarkDirty(c.LinkedRect);
  }
  // The linked control's text is drawn with its own fonts, picked by this control's state.
  DrawControlText(*f, FontFor(*f, c));
}

// Order matters: pictures first, text over them, then the linked control, then the focus mark on
// top. dirty_ is set even when nothing was marked, so the next FlushSkin runs.
void TSkin::RepaintButton(TSkinButton& c) {
  if (!c.Visible) return;
  switch (c.Kind) {
    case bkButton:
    case bkCheck:
      CopyFromState(PartStateImage(c, c.MainPart), c, c.BaseRect);
      break;
    case bkSpin:
      CopyFromState(StatePicture(states_.normal), c, c.ValueBox.rect);
      CopyFromState(PartStateImage(c, c.UpArrow), c, c.UpArrow.rect);
      CopyFromState(PartStateImage(c, c.DownArrow), c, c.DownArrow.rect);
      break;
    case bkSlider:
      PaintSlider(c);
      break;
  }
  DrawControlText(c, StateFont(c));
  if (!c.LinkedName.empty()) PaintLinked(c);
  if (&c == focusMark_) DrawFocusMark(c);
  dirty_ = true;
}

// force sends the whole description bounds; otherwise only the area gathered by MarkDirty is sent.
// State is reset before anyone is told, so areas marked during Changed or TellChange wait for the
// next flush.
void TSkin::FlushSkin(bool force) {
  if (!force && !dirty_) return;
  const PixelRect area = force ? DescriptionBounds() : dirtyArea_;
  dirty_ = false;
  dirtyArea_ = {};
  if (!area.Empty() && view_) view_->Changed(area);
  if (!area.Empty()) TellChange();
}

}  // namespace qv
