#pragma once
// Fakes of the ports the setup window and the keyboard capture use: the keyboard, an edit and
// a layout that names a few keys.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/key_names.h"
#include "platform/keyboard_source.h"
#include "support/fake_native_edit.h"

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
