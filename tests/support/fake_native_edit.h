#pragma once
// A NativeEdit that keeps what it was told, for the tests of the windows that carry edits.

#include <string>

#include "platform/native_edit.h"

namespace qv::test {

class FakeNativeEdit final : public NativeEdit {
 public:
  void SetGeometry(const PixelRect& r) override { rect = r; }
  PixelRect Geometry() const override { return rect; }
  void SetText(const std::string& t) override {
    text = t;
    if (changed) changed();
  }
  std::string Text() const override { return text; }
  void SetMaxLength(int units) override { maxLength = units; }
  void SetReadOnly(bool r) override { readOnly = r; }
  void SetCentered(bool c) override { centered = c; }
  void SetFont(const std::string& f, int size) override {
    face = f;
    sizePt = size;
  }
  int FontHeight() const override { return 2 * sizePt; }
  void SetColors(std::uint32_t t, std::uint32_t b) override {
    textColour = t;
    backColour = b;
  }
  void SetVisible(bool v) override {
    visible = v;
    if (!v) focused = false;
  }
  bool Visible() const override { return visible; }
  void BringToFront() override {}
  // A hidden edit cannot take the focus, as on the platform.
  void Focus(bool all) override {
    focused = visible;
    selectAll = visible && all;
  }
  bool HasFocus() const override { return focused; }
  void SetChangeHandler(std::function<void()> h) override { changed = std::move(h); }
  void SetCharacterFilter(std::function<bool(char32_t)> f) override { filter = std::move(f); }

  // Typing as the platform's edit does it: filtered characters never arrive.
  void Type(const std::string& typed) {
    for (char ch : typed) {
      if (readOnly || (filter && !filter(static_cast<unsigned char>(ch)))) continue;
      if (maxLength > 0 && static_cast<int>(text.size()) >= maxLength) continue;
      SetText(text + ch);
    }
  }

  PixelRect rect;
  std::string text;
  int maxLength = 0;
  bool readOnly = false;
  bool centered = false;
  std::string face;
  int sizePt = 8;
  std::uint32_t textColour = 0;
  std::uint32_t backColour = 0;
  bool visible = false;
  bool focused = false;
  bool selectAll = false;
  std::function<void()> changed;
  std::function<bool(char32_t)> filter;
};

}  // namespace qv::test
