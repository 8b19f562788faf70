/*
 * Builds a skin from a description and carries out the operations callers use to change its named
 * controls. CreateSkin moves the description's pictures in and cuts each state picture down to
 * what its controls read. It makes the Normal picture the composed one the view shows, and hooks
 * the view's mouse events and the leave timer to this skin. Most setters find the control by exact
 * name and return quietly when it is missing or unchanged. They then change its fields, call
 * RepaintButton and call FlushSkin(false). RepaintButton, FlushSkin and the mouse path read the
 * same buttons_, states_ and composed_ that these setters change.
 */
#include "skin/skin.h"

#include <string>
#include <utility>
#include <vector>

#include "skin/shape_cache.h"
#include "skin/skin_image.h"

namespace qv {
namespace {

// Milliseconds between the leave timer's ticks, each of which runs LeaveTick.
constexpr int kLeaveIntervalMs = 100;

std::u16string Decimal(int v) {
  // to_string gives only ASCII digits and '-', so widening each char to char16_t is exact.
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// Low bound first, so an inverted range ends at Max.
int ClampValue(int v, int min, int max) {
  // With min 10, max 5 and v 7, the value first rises to 10 and then drops to 5.
  if (v < min) v = min;
  if (v > max) v = max;
  return v;
}

}  // namespace

// Maps an id to the matching part member. None, or any value outside the enum, gives nullptr.
TSkinPart* TSkinButton::Part(SkinPartId id) {
  switch (id) {
    case SkinPartId::Main:
      return &MainPart;
    case SkinPartId::ValueBox:
      return &ValueBox;
    case SkinPartId::UpArrow:
      return &UpArrow;
    case SkinPartId::DownArrow:
      return &DownArrow;
    case SkinPartId::Thumb:
      return &Thumb;
    case SkinPartId::Track:
      return &Track;
    case SkinPartId::None:
      break;
  }
  return nullptr;
}

TSkin::TSkin(const SkinPlatform& platform, TopLevelWindow& owner)
    : platform_(platform), owner_(owner), alive_(std::make_shared<bool>(true)) {}

TSkin::~TSkin() {
  *alive_ = false;
  if (leaveTimer_) leaveTimer_->Stop();
  if (view_) view_->SetMouseHandler({});
}

std::unique_ptr<TSkin> TSkin::CreateSkin(const SkinPlatform& platform,
                                         const std::filesystem::path& folder, std::string_view file,
                                         TopLevelWindow& owner, SkinClickHandler handler, int left,
                                         int top) {
  // Reads the whole description at the owner's scale; a description that does not read passes on
  // none, which gives nullptr.
  return CreateSkin(platform,
                    ReadSkinDescription(folder, file, nullptr, StateReading::Whole, owner.Scale()),
                    owner, std::move(handler), left, top);
}

std::unique_ptr<TSkin> TSkin::CreateSkin(const SkinPlatform& platform,
                                         std::optional<SkinDescription> description,
                                         TopLevelWindow& owner, SkinClickHandler handler, int left,
                                         int top) {
  if (!description) return nullptr;
  // Uses new rather than make_unique because the constructor is private.
  std::unique_ptr<TSkin> skin(new TSkin(platform, owner));
  skin->images_ = std::move(description->images);
  skin->maskPath_ = std::move(description->maskPath);
  skin->buttons_ = std::move(description->controls);
  skin->scale_ = description->scale;
  skin->handler_ = std::move(handler);

  // The timer and mouse handlers capture this raw pointer. The destructor stops the first and
  // clears the second, so neither runs after the skin is gone.
  TSkin* self = skin.get();
  // Without an event loop no leave timer exists, and LeaveTimerRunning then reports false.
  if (platform.loop) {
    skin->leaveTimer_ = platform.loop->CreateTimer();
    skin->leaveTimer_->SetInterval(kLeaveIntervalMs);
    skin->leaveTimer_->SetHandler([self] { self->LeaveTick(); });
  }
  skin->view_ = owner.CreateImageView();
  // The button state each event carries, not the live one: a press and its release that
  // arrive together (a scripted click, dwell clicking, a remote desktop) are still a click.
  skin->view_->SetMouseHandler([self](ImageMouseEvent, int x, int y, bool primaryDown) {
    self->SkinMouse({.x = x, .y = y, .down = primaryDown, .active = self->owner_.IsForeground()});
  });
  // Painting reads the state pictures only under the controls: the rest of them is dropped, and
  // the decoded Normal picture itself becomes the composed one. The view shows that picture:
  // painting happens on this thread between events, and a flush announces what changed.
  std::vector<PixelRect> keep;
  keep.reserve(skin->buttons_.size());
  // Placeholders keep no pixels of the state pictures. Each read area goes through Pixels because
  // the pictures are at the composed scale.
  for (const TSkinButton& c : skin->buttons_) {
    if (!c.Placeholder) keep.push_back(skin->Pixels(StateReadArea(c)));
  }
  // A state with a lazy source hands it over to be cut, and exchange leaves the member null.
  // Otherwise a decoded bitmap is cut and then freed. With neither, the state stays none.
  const auto cut = [&keep](
                       std::optional<Bitmap>& whole,
                       std::shared_ptr<const PictureSource>& source) -> std::optional<CutPicture> {
    if (source) return CutPicture(std::exchange(source, nullptr), keep);
    if (!whole) return std::nullopt;
    CutPicture picture(*whole, keep);
    whole.reset();
    return picture;
  };
  SkinImages& images = skin->images_;
  skin->states_.over = cut(images.over, images.overSource);
  skin->states_.down = cut(images.down, images.downSource);
  skin->states_.disable = cut(images.disable, images.disableSource);
  // Dereferenced unchecked, so images.normal must hold a picture here. The Normal cut is taken
  // before its pixels move into composed_, so both start from the same picture.
  skin->states_.normal = CutPicture(*images.normal, keep);
  skin->composed_ = std::move(*images.normal);
  images.normal.reset();
  // Only the font name comes from the platform; the other font fields keep their defaults.
  skin->font_.name = platform.fontName;
  skin->view_->SetPicture(skin->ComposedView());
  skin->view_->Move({left, top});
  return skin;
}

TSkinButton* TSkin::FindButton(std::string_view name) {
  for (TSkinButton& c : buttons_) {
    if (c.Name == name) return &c;
  }
  return nullptr;
}

const TSkinButton* TSkin::FindButton(std::string_view name) const {
  for (const TSkinButton& c : buttons_) {
    if (c.Name == name) return &c;
  }
  return nullptr;
}

void TSkin::FitMainPart(TSkinButton& c, std::u16string_view text) {
  // Without FitText the whole BaseRect takes the mouse.
  if (!c.FitText) {
    c.MainPart.rect = c.BaseRect;
    return;
  }
  if (text.empty()) {
    // An empty text collapses the hit area to a zero-size rectangle at the base's corner, so
    // nothing hits it.
    c.MainPart.rect = {c.BaseRect.left, c.BaseRect.top, c.BaseRect.left, c.BaseRect.top};
    return;
  }
  unsigned format = kTextWordBreak | kTextNoPrefix | kTextVCenter;
  if (!c.WordWrap) format |= kTextSingleLine | kTextEndEllipsis;
  const PixelRect& t = c.TextRect;
  // The text takes the room it is drawn in: in the font fitting makes of the state's.
  const PixelSize size =
      platform_.text ? platform_.text->MeasureAt(
                           t, text, FitControlText(c, text, StateFont(c)).font, format, scale_)
                     : PixelSize{};
  PixelRect r{t.left, t.top, t.left + size.width, t.top + size.height};
  // For a text rect spanning 10..110 and text 40 wide, r starts as 10..50. Centre gives dx 30,
  // placing it at 40..80. Right gives dx = 106 - 50 = 56, placing it at 66..106. Left places it at
  // 14..54.
  const int dy = (t.Height() - size.height) / 2;
  int dx = 0;
  switch (c.Align) {
    case Align::Left:
      dx = 4;
      break;
    case Align::Centre:
      dx = (t.Width() - size.width) / 2;
      break;
    case Align::Right:
      dx = (t.right - 4) - r.right;
      break;
  }
  r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  // Text that leaves the base sideways falls back to the whole base; vertically it is only clipped
  // to the base.
  if (r.left < c.BaseRect.left || r.right > c.BaseRect.right) {
    c.MainPart.rect = c.BaseRect;
    return;
  }
  c.MainPart.rect = {r.left, std::max(r.top, c.BaseRect.top), r.right,
                     std::min(r.bottom, c.BaseRect.bottom)};
}

void TSkin::SetButtonText(TSkinButton& c, std::u16string_view text) {
  // Fitting runs even when the text is unchanged; repaint and flush happen only when the text
  // differs.
  FitMainPart(c, text);
  if (c.Text == text) return;
  c.Text = std::u16string(text);
  RepaintButton(c);
  FlushSkin(false);
}

void TSkin::SetButtonText(std::string_view name, std::u16string_view text) {
  if (TSkinButton* c = FindButton(name)) SetButtonText(*c, text);
}

void TSkin::SetButtonEnabled(std::string_view name, bool on) {
  TSkinButton* c = FindButton(name);
  if (!c || c->Enabled == on) return;
  c->Enabled = on;
  RepaintButton(*c);
  FlushSkin(false);
}

void TSkin::SetButtonsEnabled(std::span<const std::string_view> names, bool on) {
  for (std::string_view name : names) SetButtonEnabled(name, on);
}

void TSkin::SetButtonVisible(std::string_view name, bool on) {
  TSkinButton* c = FindButton(name);
  if (!c || c->Visible == on) return;
  c->Visible = on;
  RepaintButton(*c);
  FlushSkin(false);
  // Of these setters, only visibility also calls TellChange.
  TellChange();
}

bool TSkin::IsButtonChecked(std::string_view name) const {
  const TSkinButton* c = FindButton(name);
  return c && c->Checked;
}

void TSkin::SetButtonChecked(std::string_view name, bool on) {
  TSkinButton* c = FindButton(name);
  if (!c || c->Checked == on) return;
  c->Checked = on;
  RepaintButton(*c);
  // For a group of zero or more, every other checked member of the group is unchecked, whether
  // `on` is true or false; a negative group leaves the others alone.
  if (c->Group >= 0) {
    for (TSkinButton& other : buttons_) {
      if (&other == c || other.Group != c->Group || !other.Checked) continue;
      other.Checked = false;
      RepaintButton(other);
    }
  }
  FlushSkin(false);
}

void TSkin::SetButtonsChecked(std::span<const std::string_view> names, bool on) {
  for (std::string_view name : names) SetButtonChecked(name, on);
}

void TSkin::MakeCheckButton(std::string_view name, int group) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  // Only the kind and group change; nothing is repainted.
  c->Kind = bkCheck;
  c->Group = group;
}

void TSkin::MakeCheckButtons(std::span<const std::string_view> names, int group) {
  for (std::string_view name : names) MakeCheckButton(name, group);
}

void TSkin::SetFontColours(TSkinButton& c, Colour colour) {
  c.TextColor = colour;
  // The colour goes to every state font as well as TextColor, so a change of state shows the same
  // colour.
  for (TSkinFontSpec* f : {&c.NormalFont, &c.OverFont, &c.DownFont, &c.DisableFont}) {
    f->colour = colour;
  }
}

void TSkin::SetButtonColors(std::string_view name, Colour textColour, Colour backColour) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  SetFontColours(*c, textColour);
  c->BackColor = backColour;
  RepaintButton(*c);
  FlushSkin(false);
}

void TSkin::SetButtonTextColor(std::string_view name, Colour textColour) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  SetFontColours(*c, textColour);
  RepaintButton(*c);
  FlushSkin(false);
}

void TSkin::MakeSpin(std::string_view name, const SpinRange& range) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  c->Kind = bkSpin;
  c->Align = Align::Centre;
  c->Min = range.min;
  c->Max = range.max;
  const auto [l, t, r, b] = c->BaseRect;
  // For t 0 and b 21, m is 11: the up arrow covers rows 0..11 and the down arrow 12..21. The
  // arrows take the rightmost 15 columns, and the value box ends at r - 16, one column short of
  // them.
  const int m = b - (b - t) / 2;
  c->ValueBox.rect = {l, t, r - 16, b};
  c->UpArrow.rect = {r - 15, t, r, m};
  c->DownArrow.rect = {r - 15, m + 1, r, b};
  c->Value = ClampValue(range.value, c->Min, c->Max);
  c->Text = Decimal(c->Value);
}

void TSkin::SetSpinValue(std::string_view name, int value) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  // On a control that is not a spin, only the repaint and flush happen.
  if (c->Kind == bkSpin) {
    c->Value = ClampValue(value, c->Min, c->Max);
    c->Text = Decimal(c->Value);
  }
  RepaintButton(*c);
  FlushSkin(false);
}

void TSkin::ApplySliderGeometry(TSkinButton& c, bool thumb, ThumbFacing facing) {
  c.Track.rect = c.BaseRect;
  const PixelRect& track = c.Track.rect;
  // A track taller than wide is vertical; a square one counts as horizontal.
  c.Vertical = track.Height() > track.Width();
  const int variant = facing == ThumbFacing::DownOrRight ? 1 : 0;
  // Indexes 0 and 1 are the horizontal thumbs facing up-or-left and down-or-right; 2 and 3 are the
  // vertical ones. thumbs holds two entries per index, and the first of each pair is measured, so
  // a vertical DownOrRight thumb reads thumbs[6].
  c.ThumbIndex = c.Vertical ? 2 + variant : variant;
  const auto& image = images_.thumbs[static_cast<std::size_t>(c.ThumbIndex) * 2];
  // Its size in description coordinates: the picture is at the composed picture's scale.
  const PixelRect size = image ? DescriptionRect(image->Width(), image->Height()) : PixelRect{};
  const int w = size.right;
  const int h = size.bottom;
  // A thumb is used only when asked for and when it fits the track both ways. A missing picture
  // measures 0×0 and fits, giving an empty thumb rectangle.
  c.HasThumb = thumb && track.Width() >= w && track.Height() >= h;
  if (!c.HasThumb) {
    c.Thumb.rect = track;
  } else if (w > 0 && h > 0) {
    // Placed along the track by the value afterwards.
    c.Thumb.rect = {track.left, track.top, track.left + w, track.top + h};
  } else {
    c.Thumb.rect = {};
  }
}

void TSkin::MakeSlider(std::string_view name, const SliderSetup& setup) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  c->Kind = bkSlider;
  c->Min = setup.min;
  c->Max = setup.max;
  c->Reversed = setup.reversed;
  ApplySliderGeometry(*c, setup.thumb, setup.facing);
  c->Value = ClampValue(setup.value, c->Min, c->Max);
  // A held thumb stays where the drag puts it; only a free one is moved to the value.
  if (!c->Thumb.Held) PlaceThumb(*c);
}

void TSkin::SetSliderValue(std::string_view name, int value) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  if (c->Kind == bkSlider) {
    c->Value = ClampValue(value, c->Min, c->Max);
    if (!c->Thumb.Held) PlaceThumb(*c);
  }
  RepaintButton(*c);
  FlushSkin(false);
}

void TSkin::SetCaption(std::string_view name, std::u16string_view text, const CaptionStyle& style) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  // One font serves every state. `disabled` can only switch Enabled off here, never back on.
  c->NormalFont = c->OverFont = c->DownFont = c->DisableFont = style.font;
  if (style.disabled) c->Enabled = false;
  c->WordWrap = style.wordWrap;
  c->Align = style.align;
  c->FitText = style.fitText;
  SetButtonText(*c, text);
}

void TSkin::SetCaptionStates(std::string_view name, std::u16string_view text,
                             const CaptionStates& states) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  c->NormalFont = states.normal;
  c->OverFont = states.over;
  c->DownFont = states.down;
  // The disabled state takes the normal font, and word wrap is always off.
  c->DisableFont = states.normal;
  c->WordWrap = false;
  c->Align = states.align;
  c->FitText = states.fitText;
  SetButtonText(*c, text);
}

void TSkin::LoadButtonImages(std::string_view name, const std::filesystem::path& folder,
                             const ButtonImageFiles& files) {
  TSkinButton* c = FindButton(name);
  if (!c) return;
  const PixelRect dest = Pixels(c->MainPart.rect);
  // With keepOffset the control's own corner serves as the origin, so a picture of the whole
  // window supplies the piece under the control.
  const PixelPoint origin = files.keepOffset ? PixelPoint{dest.left, dest.top} : PixelPoint{};
  // Callers often name one file for several states: each file is decoded once.
  // Shared: a state whose pieces are read later keeps the picture until then.
  std::vector<std::pair<std::string_view, std::shared_ptr<const Bitmap>>> decoded;
  decoded.reserve(4);
  const auto load = [&](std::string_view file) -> std::shared_ptr<const Bitmap> {
    // Files are matched by name. An unreadable file is kept as nullptr, so it is not tried again
    // for another state.
    for (const auto& [seen, picture] : decoded) {
      if (seen == file) return picture;
    }
    auto picture = LoadPictureForScale(SkinFilePath(folder, file));
    decoded.emplace_back(file,
                         picture ? std::make_shared<const Bitmap>(std::move(*picture)) : nullptr);
    return decoded.back().second;
  };
  const auto copyInto = [&](std::optional<CutPicture>& state, std::string_view file) {
    auto picture = load(file);
    // A state without a cut picture is skipped even when its file reads.
    if (!picture || !state) return false;
    state->Blit(std::move(picture), origin, dest);
    return true;
  };
  copyInto(states_.normal, files.normal);
  // When the disabled file is empty or unreadable, the normal file is used, and it is already
  // decoded.
  if (!copyInto(states_.disable, files.disable)) copyInto(states_.disable, files.normal);
  copyInto(states_.over, files.over);
  copyInto(states_.down, files.down);
  RepaintButton(*c);
  FlushSkin(false);
}

void TSkin::LinkButton(std::string_view leader, std::string_view follower) {
  TSkinButton* l = FindButton(leader);
  TSkinButton* f = FindButton(follower);
  if (!l || !f) return;
  // Only the leader records the link; the follower is made visible without a repaint.
  l->LinkedRect = f->BaseRect;
  l->LinkedName = f->Name;
  f->Visible = true;
}

void TSkin::PlaceSkinWindow(const SkinWindowPlacement& placement) {
  const PixelRect& reference = placement.reference;
  // Only a reference with positive width and height moves the window, which takes the size of the
  // description bounds. The window is pulled back from the right and bottom edges first, then from
  // the left and top. On an 800-wide screen a 900-wide window goes to x -100 and then to 0.
  if (reference.Width() > 0 && reference.Height() > 0) {
    const int w = DescriptionBounds().Width();
    const int h = DescriptionBounds().Height();
    int x = reference.left;
    int y = reference.top;
    if (placement.centre) {
      x += (reference.Width() - w) / 2;
      y += (reference.Height() - h) / 2;
    }
    const PixelSize screen = owner_.ScreenSize();
    if (x + w > screen.width) x = screen.width - w;
    if (y + h > screen.height) y = screen.height - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    owner_.SetBounds({x, y, x + w, y + h});
  }
  const auto region = WindowShape(placement.maskKey);
  // The shape is set in every case; with no region, nullptr is passed.
  owner_.SetShape(region ? &*region : nullptr);
}

void TSkin::RepaintSkin() {
  for (TSkinButton& c : buttons_) RepaintButton(c);
  FlushSkin(true);
}

void TSkin::BringSkinToFront() {
  view_->BringToFront();
  TellChange();
}

void TSkin::SetSkinFont(std::string_view fontName, int charset, bool repaint) {
  bool changed = false;
  // An empty name keeps the current one. Repainting happens only when something changed and
  // `repaint` asks for it.
  if (!fontName.empty() && fontName != font_.name) {
    font_.name = std::string(fontName);
    changed = true;
  }
  if (charset != font_.charset) {
    font_.charset = charset;
    changed = true;
  }
  if (changed && repaint) RepaintSkin();
}

std::optional<ControlPlacement> TSkin::PlaceControlOver(std::string_view name,
                                                        std::int64_t textColour,
                                                        std::int64_t backColour) {
  TSkinButton* c = FindButton(name);
  if (!c) return std::nullopt;
  const PixelPoint at = view_->Position();
  const PixelRect& r = c->MainPart.rect;
  ControlPlacement p;
  // Adding the view's position turns control coordinates into the owner window's client
  // coordinates.
  p.rect = {r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y};
  p.textColour = textColour == -1 ? c->TextColor : static_cast<Colour>(textColour);
  p.backColour = backColour == -1 ? c->BackColor : static_cast<Colour>(backColour);
  p.fontSize = c->NormalFont.size;
  c->Visible = false;
  return p;
}

std::optional<ControlPlacement> TSkin::PlaceControlOverAt(std::string_view name, int dx, int dy) {
  const TSkinButton* c = FindButton(name);
  if (!c) return std::nullopt;
  const int x = c->MainPart.rect.left + dx;
  const int y = c->MainPart.rect.top + dy;
  // Outside the picture there is no pixel to take; the control's own colour stands in.
  const PixelRect pixel = Pixels({x, y, x + 1, y + 1});
  const Colour back = composed_.Contains(pixel.left, pixel.top)
                          ? composed_.Pixel(pixel.left, pixel.top)
                          : c->BackColor;
  return PlaceControlOver(name, -1, back);
}

PixelRect ControlPlacement::EditRect(int fontHeight) const {
  // For a rect 30 high and a font 14 high, the edit starts 6 below the top and is 18 high. An odd
  // remainder is rounded down in the division.
  const int top = rect.top + (rect.Height() - fontHeight - 4) / 2;
  return {rect.left, top, rect.right, top + fontHeight + 4};
}

bool TSkin::LeaveTimerRunning() const {
  return leaveTimer_ && leaveTimer_->Running();
}

TextFont TSkin::RenderFont(const TSkinFontSpec& spec) const {
  // The name and charset come from the skin's font; the size, style and colour come from the spec.
  TextFont f = font_;
  f.sizePt = spec.size;
  f.style = spec.style;
  f.colour = spec.colour;
  return f;
}

}  // namespace qv
