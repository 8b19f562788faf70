/*
 * Names keys by the character they produce in the keyboard layout, using libxkbcommon. The factory
 * first tries the X server over XCB and reads the core keyboard's keymap and state. Without a
 * display it compiles a keymap from the XKB_DEFAULT_* variables, and only when XKB_DEFAULT_LAYOUT
 * is set. KeyName maps a scan code to an evdev code and then an X keycode, and returns the
 * upper-cased UTF-8 of its first-level symbol; Reload rebuilds the keymap and state from the same
 * source.
 */
#include "platform/linux/xkb_key_names.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <string>

#include "platform/linux/evdev_scan_codes.h"

namespace qv {
namespace {

// X keycodes are evdev codes plus 8.
constexpr std::uint32_t kEvdevOffset = 8;

// Deleters for the unique_ptrs below; unique_ptr calls them only for non-null pointers.
struct ContextFree {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateFree {
  void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
struct ConnectionFree {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Keypad keysyms form one contiguous range from KP_Space to KP_Equal, and they get no name even
// where they produce a digit.
bool IsKeypad(xkb_keysym_t sym) {
  return sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal;
}

// The UTF-8 of a printable, non-blank character; empty otherwise.
std::string PrintableName(xkb_keysym_t sym) {
  if (sym == XKB_KEY_NoSymbol || IsKeypad(sym)) return {};
  // Upper-casing first makes 'a' and 'A' name the same key: keysym a becomes A, code point 0x41,
  // UTF-8 "A".
  const xkb_keysym_t upper = xkb_keysym_to_upper(sym);
  const std::uint32_t ch = xkb_keysym_to_utf32(upper);
  // Rejects control characters, space, DEL, the C1 controls and the no-break space. A keysym with
  // no Unicode character converts to 0 and is rejected here too.
  if (ch <= 0x20 || (ch >= 0x7F && ch <= 0xA0)) return {};
  char buffer[8] = {};
  // xkb_keysym_to_utf8 returns 0 when there is no character and -1 when the buffer is too small;
  // eight bytes hold any UTF-8 character plus its terminator.
  if (xkb_keysym_to_utf8(upper, buffer, sizeof buffer) <= 0) return {};
  return buffer;
}

class XkbKeyNames final : public KeyNames {
 public:
  XkbKeyNames(std::unique_ptr<xkb_context, ContextFree> context,
              std::unique_ptr<xcb_connection_t, ConnectionFree> connection, std::int32_t device)
      : context_(std::move(context)), connection_(std::move(connection)), device_(device) {}

  // Replaces keymap_ and state_ on each call. With a connection they come from the server's
  // keyboard; otherwise the state is fresh, with no modifiers or group set.
  [[nodiscard]] bool Load() {
    if (connection_) {
      keymap_.reset(xkb_x11_keymap_new_from_device(context_.get(), connection_.get(), device_,
                                                   XKB_KEYMAP_COMPILE_NO_FLAGS));
      state_.reset(keymap_
                       ? xkb_x11_state_new_from_device(keymap_.get(), connection_.get(), device_)
                       : nullptr);
    } else {
      // Null names take the XKB_DEFAULT_* variables.
      keymap_.reset(
          xkb_keymap_new_from_names(context_.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
      state_.reset(keymap_ ? xkb_state_new(keymap_.get()) : nullptr);
    }
    return keymap_ && state_;
  }

  [[nodiscard]] std::string KeyName(std::uint32_t scanCode, bool extended) const override {
    if (!keymap_ || !state_) return {};
    const auto evdev = EvdevFromScanCode(scanCode, extended);
    if (!evdev) return {};
    const xkb_keycode_t key = *evdev + kEvdevOffset;
    // The group comes from the state loaded at the last Load; a keycode the keymap lacks gives
    // XKB_LAYOUT_INVALID.
    const xkb_layout_index_t group = xkb_state_key_get_layout(state_.get(), key);
    if (group == XKB_LAYOUT_INVALID) return {};
    const xkb_keysym_t* syms = nullptr;
    // Level 0 is the unshifted symbol; a key with no symbol or several symbols at that level gets
    // no name.
    const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), key, group, 0, &syms);
    return count == 1 ? PrintableName(syms[0]) : std::string();
  }

  void Reload() override {
    // A failed read keeps nothing stale: the static names show until the next one works.
    if (!Load()) {
      state_.reset();
      keymap_.reset();
    }
  }

 private:
  std::unique_ptr<xkb_context, ContextFree> context_;
  std::unique_ptr<xcb_connection_t, ConnectionFree> connection_;
  std::int32_t device_ = -1;
  std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
  std::unique_ptr<xkb_state, StateFree> state_;
};

// Connects only when DISPLAY is set and non-empty, and xcb_connect with a null name then uses
// DISPLAY. xcb_connect returns an object even on failure, so the error flag decides.
std::unique_ptr<xcb_connection_t, ConnectionFree> ConnectX(std::int32_t& device) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  std::unique_ptr<xcb_connection_t, ConnectionFree> connection(xcb_connect(nullptr, nullptr));
  if (!connection || xcb_connection_has_error(connection.get()) != 0) return nullptr;
  if (xkb_x11_setup_xkb_extension(
          connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
    return nullptr;
  }
  // A negative id means the server reported no core keyboard, and the X path is given up.
  device = xkb_x11_get_core_keyboard_device_id(connection.get());
  if (device < 0) return nullptr;
  return connection;
}

}  // namespace

std::unique_ptr<KeyNames> CreateLayoutKeyNames() {
  std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!context) return nullptr;
  std::int32_t device = -1;
  auto connection = ConnectX(device);
  // Without X, a keymap is built only when XKB_DEFAULT_LAYOUT names a layout; the other
  // XKB_DEFAULT_* variables are read by libxkbcommon in Load.
  if (!connection) {
    const char* layout = std::getenv("XKB_DEFAULT_LAYOUT");
    if (layout == nullptr || *layout == '\0') return nullptr;
  }
  auto names = std::make_unique<XkbKeyNames>(std::move(context), std::move(connection), device);
  // A layout that fails to compile or load yields nullptr rather than an object that names
  // nothing.
  if (!names->Load()) return nullptr;
  return names;
}

}  // namespace qv
