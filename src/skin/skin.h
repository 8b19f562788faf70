#pragma once
// A skinned surface on one window: the composed picture, the named controls cut from the
// state images, their painting and their mouse interaction. Controls are found by exact,
// case-sensitive name; every control event reaches the skin's click handler.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cursor.h"
#include "platform/event_loop.h"
#include "platform/image_view.h"
#include "platform/pixel_types.h"
#include "platform/text_renderer.h"
#include "platform/top_level_window.h"
#include "skin/bitmap.h"
#include "skin/cut_picture.h"
#include "skin/skin_button.h"
#include "skin/skin_file.h"
#include "skin/text_fit.h"

namespace qv {

class TSkin;

// The state pictures as a skin keeps them: cut to its controls. The composed picture starts as
// the whole Normal picture.
struct SkinStates {
  std::optional<CutPicture> normal, over, down, disable;
};

using SkinClickHandler = std::function<void(TSkin&, TSkinButton&)>;

// What a skin reaches the platform through besides its owner window.
struct SkinPlatform {
  Cursor* cursor = nullptr;
  TextRenderer* text = nullptr;
  EventLoop* loop = nullptr;
  std::string fontName = "Arial";  // the main window's font
  // Where window shapes computed from masks are kept between starts; empty: nowhere.
  std::filesystem::path shapeCache{};
};

// A caption in one font for every state of its control.
struct CaptionStyle {
  Align align = Align::Left;
  TSkinFontSpec font{};
  bool disabled = false;  // shown in its disabled look and deaf to the mouse
  bool wordWrap = false;
  bool fitText = false;  // only the text itself takes the mouse
};

// A caption whose font follows the mouse; disabled it keeps the normal font.
struct CaptionStates {
  Align align = Align::Left;
  TSkinFontSpec normal{}, over{}, down{};
  bool fitText = false;
};

struct SpinRange {
  int min = 0;
  int max = 0;
  int value = 0;  // clamped into min..max
};

struct SliderSetup {
  int min = 0;
  int max = 0;
  int value = 0;          // clamped into min..max
  bool reversed = false;  // the maximum at the left or bottom end
  bool thumb = true;      // false: the whole track shows the value, no thumb is drawn
  ThumbFacing facing = ThumbFacing::UpOrLeft;
};

// The pictures of a control's states, read from the skin folder; an empty or unreadable
// disabled picture takes the normal one.
struct ButtonImageFiles {
  std::string_view normal{}, over{}, down{}, disable{};
  bool keepOffset = false;  // the picture is placed as in the window, not at the control
};

// An empty reference rectangle only shapes the window.
struct SkinWindowPlacement {
  PixelRect reference{};
  bool centre = false;  // centred on the reference instead of at its corner
  Colour maskKey = 0xFFFFFF;
};

// Where and how a native control sits over a skin control (PlaceControlOver).
struct ControlPlacement {
  PixelRect rect;  // owner window client coordinates
  Colour textColour = 0;
  Colour backColour = 0;
  int fontSize = 8;

  // A single-line edit is as high as its font plus 4 pixels, centred in the control.
  [[nodiscard]] PixelRect EditRect(int fontHeight) const;
};

class TSkin {
 public:
  // Reads the description file and puts the skin's picture on `owner` at (left, top). None
  // when the description file or its Normal image is missing.
  [[nodiscard]] static std::unique_ptr<TSkin> CreateSkin(
      const SkinPlatform& platform, const std::filesystem::path& folder, std::string_view file,
      TopLevelWindow& owner, SkinClickHandler handler, int left, int top);
  // The same from a description read beforehand; none without one.
  [[nodiscard]] static std::unique_ptr<TSkin> CreateSkin(const SkinPlatform& platform,
                                                         std::optional<SkinDescription> description,
                                                         TopLevelWindow& owner,
                                                         SkinClickHandler handler, int left,
                                                         int top);
  ~TSkin();
  TSkin(const TSkin&) = delete;
  TSkin& operator=(const TSkin&) = delete;

  [[nodiscard]] TSkinButton* FindButton(std::string_view name);
  [[nodiscard]] const TSkinButton* FindButton(std::string_view name) const;

  void SetButtonText(TSkinButton& control, std::u16string_view text);
  void SetButtonText(std::string_view name, std::u16string_view text);
  void SetButtonEnabled(std::string_view name, bool on);
  void SetButtonsEnabled(std::span<const std::string_view> names, bool on);
  void SetButtonVisible(std::string_view name, bool on);
  [[nodiscard]] bool IsButtonChecked(std::string_view name) const;
  void SetButtonChecked(std::string_view name, bool on);
  void SetButtonsChecked(std::span<const std::string_view> names, bool on);
  void MakeCheckButton(std::string_view name, int group);
  void MakeCheckButtons(std::span<const std::string_view> names, int group);
  void SetButtonColors(std::string_view name, Colour textColour, Colour backColour);
  void SetButtonTextColor(std::string_view name, Colour textColour);
  void MakeSpin(std::string_view name, const SpinRange& range);
  void SetSpinValue(std::string_view name, int value);
  void MakeSlider(std::string_view name, const SliderSetup& setup);
  void SetSliderValue(std::string_view name, int value);
  void SetCaption(std::string_view name, std::u16string_view text, const CaptionStyle& style);
  void SetCaptionStates(std::string_view name, std::u16string_view text,
                        const CaptionStates& states);
  void LoadButtonImages(std::string_view name, const std::filesystem::path& folder,
                        const ButtonImageFiles& files);
  void LinkButton(std::string_view leader, std::string_view follower);
  void PlaceSkinWindow(const SkinWindowPlacement& placement);
  void RepaintSkin();
  void BringSkinToFront();
  void SetSkinFont(std::string_view fontName, int charset, bool repaint);
  // Hides the skin control without repainting and tells where the native control goes; a
  // colour of -1 takes the control's own. None when the name is missing.
  [[nodiscard]] std::optional<ControlPlacement> PlaceControlOver(std::string_view name,
                                                                 std::int64_t textColour = -1,
                                                                 std::int64_t backColour = -1);
  [[nodiscard]] std::optional<ControlPlacement> PlaceControlOverAt(std::string_view name, int dx,
                                                                   int dy);

  // Painting and interaction.
  void RepaintButton(TSkinButton& control);
  void FlushSkin(bool force);
  void SkinMouse(const MouseSample& mouse);
  void SkinMouseLeave() { SkinMouse({}); }
  bool UpdateButton(TSkinButton& control, const MouseSample& mouse);
  bool UpdatePart(TSkinButton& control, SkinPartId part, MouseSample mouse);

  // Keyboard and assistive technology (skin_focus.cpp).
  // What working a control from the keyboard came to. The click handler may have destroyed the
  // skin: after SkinDestroyed nothing of it may be touched.
  enum class KeyAction { Nothing, Acted, SkinDestroyed };
  // What a click on the control does: a button is delivered, a check box or radio button
  // changes as under the mouse. Spins and sliders take values instead.
  [[nodiscard]] KeyAction PressControl(TSkinButton& control);
  // A new value for a spin or slider, clamped into its range, told as a drag would tell it.
  [[nodiscard]] KeyAction SetControlValue(TSkinButton& control, int value);
  // Draws the keyboard focus mark on `control` (nullptr: nowhere) in `colour`; repaints keep it.
  void SetFocusMark(const TSkinButton* control, Colour colour);
  [[nodiscard]] const TSkinButton* FocusMark() const { return focusMark_; }
  // Told after changes reached the screen and when the skin came to the front.
  void SetChangeObserver(std::function<void()> observer) { changeObserver_ = std::move(observer); }

  // State, for the windows that carry skins and for inspection.
  // The list keeps its length for the skin's life: the capture points into it.
  [[nodiscard]] std::span<TSkinButton> Buttons() { return buttons_; }
  [[nodiscard]] const std::vector<TSkinButton>& Buttons() const { return buttons_; }
  [[nodiscard]] const SkinStates& States() const { return states_; }
  // Also what the view shows: changes reach the screen when a flush announces them. Its pixels
  // are Scale() times the description's coordinates.
  [[nodiscard]] const Bitmap& ComposedImage() const { return composed_; }
  [[nodiscard]] double Scale() const { return scale_; }
  // The composed picture's size in description coordinates: what a window it fills measures.
  [[nodiscard]] PixelSize PictureSize() const;
  [[nodiscard]] const std::filesystem::path& MaskPath() const { return maskPath_; }
  [[nodiscard]] TSkinButton* CapturedButton() const { return captured_; }
  [[nodiscard]] bool WindowDrag() const { return windowDrag_; }
  [[nodiscard]] bool IgnorePress() const { return ignorePress_; }
  [[nodiscard]] bool Dirty() const { return dirty_; }
  [[nodiscard]] ImageView& SkinImage() { return *view_; }
  [[nodiscard]] TopLevelWindow& OwnerWindow() { return owner_; }
  [[nodiscard]] const TextFont& SkinFont() const { return font_; }
  [[nodiscard]] bool LeaveTimerRunning() const;
  // How the control's text is drawn in the font of one of its states: in a font made smaller
  // when the text does not fit at the skin's size, and whether it fits whole even so.
  [[nodiscard]] TextFit FittedText(const TSkinButton& c, const TSkinFontSpec& spec) const;

 private:
  TSkin(const SkinPlatform& platform, TopLevelWindow& owner);

  // Painting.
  // Everything painting may read of the state pictures for a control.
  [[nodiscard]] static PixelRect StateReadArea(const TSkinButton& c);
  [[nodiscard]] const CutPicture* PartStateImage(const TSkinButton& c, const TSkinPart& p) const;
  [[nodiscard]] const TSkinFontSpec& StateFont(const TSkinButton& c) const;
  void CopyFromState(const CutPicture* image, const TSkinButton& c, const PixelRect& rect);
  void PaintSlider(const TSkinButton& c);
  void DrawThumb(const TSkinButton& c);
  // Where a control's text goes, after the inset of its alignment, and how it is laid out.
  struct TextLayout {
    PixelRect rect;
    unsigned format = 0;
  };
  [[nodiscard]] static TextLayout TextLayoutOf(const TSkinButton& c);
  [[nodiscard]] TextFit FitControlText(const TSkinButton& c, std::u16string_view text,
                                       const TSkinFontSpec& spec) const;
  void DrawControlText(const TSkinButton& c, const TSkinFontSpec& font);
  void PaintLinked(const TSkinButton& c);
  void MarkDirty(const PixelRect& area);

  // The composed picture's scale: it holds screen pixels, everything else is in description
  // coordinates.
  [[nodiscard]] PixelRect Pixels(const PixelRect& description) const;
  // A picture of that many pixels at the composed scale, in description coordinates at 0, 0.
  [[nodiscard]] PixelRect DescriptionRect(int width, int height) const;
  [[nodiscard]] PixelRect DescriptionBounds() const;
  [[nodiscard]] PictureView ComposedView();
  [[nodiscard]] std::optional<Bitmap> LoadPictureForScale(const std::filesystem::path& path) const;
  // The mask's shape at the composed picture's scale, so its edge is as fine as the picture.
  [[nodiscard]] std::optional<WindowRegion> WindowShape(Colour maskKey) const;

  // Interaction.
  [[nodiscard]] bool HitTest(const TSkinButton& c, const PixelRect& r, int x, int y) const;
  bool DragThumb(TSkinButton& c, int x, int y);
  bool ValueFromPoint(TSkinButton& c, int x, int y);
  void PlaceThumb(TSkinButton& c);
  void DragWindow(const MouseSample& mouse);
  [[nodiscard]] bool UpdateCaptured(const MouseSample& mouse);
  [[nodiscard]] bool UpdateControls(const MouseSample& mouse);

  // What a waiting click on one control comes to, before the click handler hears of it.
  enum class ClickEffect { None, Repainted, Deliver };
  [[nodiscard]] ClickEffect ClickCheck(TSkinButton& c);
  [[nodiscard]] ClickEffect ClickSpin(TSkinButton& c);
  [[nodiscard]] ClickEffect ClickSlider(TSkinButton& c, const MouseSample& mouse);
  // The click handler may destroy the skin (a dialog closing itself): after SkinDestroyed
  // nothing of `this` may be touched.
  enum class DispatchResult { Idle, Acted, SkinDestroyed };
  [[nodiscard]] DispatchResult Dispatch(const MouseSample& mouse);
  [[nodiscard]] DispatchResult Deliver(TSkinButton& c, const MouseSample& mouse);
  void SetCursorFor(const TSkinButton* c);
  void DrawFocusMark(const TSkinButton& c);
  [[nodiscard]] KeyAction DeliverKey(TSkinButton& c);
  void TellChange();
  void RestartLeaveTimer();
  void LeaveTick();

  // Helpers of the operations.
  void ApplySliderGeometry(TSkinButton& c, bool thumb, ThumbFacing facing);
  void FitMainPart(TSkinButton& c, std::u16string_view text);
  void SetFontColours(TSkinButton& c, Colour colour);
  [[nodiscard]] TextFont RenderFont(const TSkinFontSpec& spec) const;

  SkinPlatform platform_;
  TopLevelWindow& owner_;
  SkinImages images_;  // the thumbs; the state pictures move to states_ and composed_
  SkinStates states_;
  std::filesystem::path maskPath_;
  Bitmap composed_;
  double scale_ = 1.0;
  TextFont font_;
  std::unique_ptr<ImageView> view_;
  SkinClickHandler handler_;
  std::vector<TSkinButton> buttons_;
  TSkinButton* captured_ = nullptr;
  bool windowDrag_ = false;
  PixelPoint lastCursorPos_;
  bool dirty_ = false;
  PixelRect dirtyArea_;
  bool ignorePress_ = false;
  std::unique_ptr<Timer> leaveTimer_;
  std::shared_ptr<bool> alive_;
  const TSkinButton* focusMark_ = nullptr;
  Colour focusColour_ = 0;
  std::function<void()> changeObserver_;
};

}  // namespace qv
