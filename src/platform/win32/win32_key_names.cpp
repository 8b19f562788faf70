#include "platform/win32/win32_key_names.h"

#include <windows.h>

#include <array>

#include "platform/win32/wide_text.h"

namespace qv::win32 {
namespace {

class Win32KeyNames final : public KeyNames {
 public:
  std::string KeyName(std::uint32_t scanCode, bool extended) const override {
    // The key's lParam as a key message carries it: scan code in bits 16..23, extended in 24.
    const LONG lParam = static_cast<LONG>(((scanCode & 0xFF) << 16) | (extended ? 1u << 24 : 0));
    std::array<wchar_t, 64> name{};
    const int length = GetKeyNameTextW(lParam, name.data(), static_cast<int>(name.size()));
    if (length <= 0) return {};
    return Utf8FromWide(std::wstring_view(name.data(), static_cast<std::size_t>(length)));
  }

  std::uint32_t ScanCodeOfVirtualKey(std::uint32_t virtualKey) const override {
    return MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  }

  // The layout of the window in front, which is the one the user types with, becomes this
  // thread's, which GetKeyNameTextW reads.
  void Reload() override {
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) return;
    HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(foreground, nullptr));
    if (layout != nullptr) ActivateKeyboardLayout(layout, 0);
  }
};

}  // namespace

std::unique_ptr<KeyNames> CreateWin32KeyNames() {
  return std::make_unique<Win32KeyNames>();
}

}  // namespace qv::win32
