#pragma once
// Fakes of the ports the setup window and the keyboard capture use: the keyboard, an edit and
// a layout that names a few keys.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/key_names.h"
#include "platform/keyboard_source.h"
#include "platform/native_edit.h"

namespace qv::test {

class FakeKeyboardSource final : public KeyboardSource {
 public:
  bool Install(KeyHandler h) override {
    ++installs;
    if (failInstall) return false;
    handler = std::move(h);
    installed = true;
    return true;
  }
  void Remove() override {
    installed = false;
    handler = {};
  }
  bool Installed() const override { return installed; }
  void SetActivationHandler(std::function<void(bool)> h) override { activation = std::move(h); }

  // A keystroke as the platform delivers it; false when nothing is installed to take it.
  bool Send(std::uint32_t scanCode, std::uint32_t flags) {
    return handler && handler(KeyStroke{0, scanCode, flags, 0});
  }

  KeyHandler handler;
  std::function<void(bool)> activation;
  bool installed = false;
  bool failInstall = false;
  int installs = 0;
};

class FakeEdit final : public NativeEdit {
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
  void SetColors(std::uint32_t, std::uint32_t) override {}
  void SetVisible(bool v) override {
    visible = v;
    if (!v) focused = false;
  }
  bool Visible() const override { return visible; }
  void BringToFront() override {}
  void Focus(bool) override { focused = visible; }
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
  std::string face;
  int sizePt = 8;
  int maxLength = 0;
  bool readOnly = false;
  bool centered = false;
  bool visible = false;
  bool focused = false;
  std::function<void()> changed;
  std::function<bool(char32_t)> filter;
};

// A layout that calls a few keys by other names, and counts how often it was read again.
class FakeLayout final : public KeyNames {
 public:
  std::string KeyName(std::uint32_t scanCode, bool extended) const override {
    const auto it = names.find({scanCode, extended});
    return it == names.end() ? std::string() : it->second;
  }
  void Reload() override { ++reloads; }

  std::map<std::pair<std::uint32_t, bool>, std::string> names;
  int reloads = 0;
};

}  // namespace qv::test
