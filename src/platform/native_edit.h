#pragma once
// A single-line edit of the platform, laid over a skin control's place in a window.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pixel_types.h"

namespace qv {

class NativeEdit {
 public:
  virtual ~NativeEdit() = default;

  // In the owner window's client coordinates.
  virtual void SetGeometry(const PixelRect& rect) = 0;
  [[nodiscard]] virtual PixelRect Geometry() const = 0;

  // UTF-8.
  virtual void SetText(const std::string& text) = 0;
  [[nodiscard]] virtual std::string Text() const = 0;
  // In UTF-16 units, as the Windows edit counts them.
  virtual void SetMaxLength(int units) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  // Text centred instead of left-aligned.
  virtual void SetCentered(bool centered) = 0;

  virtual void SetFont(const std::string& face, int sizePt) = 0;
  // Height of a line in the current font, in pixels.
  [[nodiscard]] virtual int FontHeight() const = 0;
  // 0x00BBGGRR.
  virtual void SetColors(std::uint32_t text, std::uint32_t back) = 0;

  virtual void SetVisible(bool visible) = 0;
  [[nodiscard]] virtual bool Visible() const = 0;
  virtual void BringToFront() = 0;
  // Takes the keyboard focus, with the whole text selected when asked.
  virtual void Focus(bool selectAll) = 0;
  [[nodiscard]] virtual bool HasFocus() const = 0;

  // Called after every change of the text, by the user or by SetText.
  virtual void SetChangeHandler(std::function<void()> handler) = 0;
  // Typed characters for which `accepts` is false are discarded before they reach the text.
  // An edit that cannot filter takes every character.
  virtual void SetCharacterFilter(std::function<bool(char32_t)> /*accepts*/) {}
};

}  // namespace qv
