#pragma once
// NativeEdit on the system's EDIT control, a child of a skinned window. The control is
// subclassed for the character filter (typed and pasted text) and answers the colour
// notifications its window hands back to it.

#include <functional>
#include <string>

#include "platform/native_edit.h"
#include "platform/win32/unique_handle.h"

namespace qv::win32 {

class Win32FormWindow;

class Win32NativeEdit final : public NativeEdit {
 public:
  explicit Win32NativeEdit(Win32FormWindow& owner);
  ~Win32NativeEdit() override;
  Win32NativeEdit(const Win32NativeEdit&) = delete;
  Win32NativeEdit& operator=(const Win32NativeEdit&) = delete;

  void SetGeometry(const PixelRect& rect) override;
  [[nodiscard]] PixelRect Geometry() const override;
  void SetText(const std::string& text) override;
  [[nodiscard]] std::string Text() const override;
  void SetMaxLength(int units) override;
  void SetReadOnly(bool readOnly) override;
  void SetCentered(bool centered) override;
  void SetFont(const std::string& face, int sizePt) override;
  [[nodiscard]] int FontHeight() const override;
  void SetColors(std::uint32_t text, std::uint32_t back) override;
  void SetVisible(bool visible) override;
  [[nodiscard]] bool Visible() const override;
  void BringToFront() override;
  void Focus(bool selectAll) override;
  [[nodiscard]] bool HasFocus() const override;
  void SetChangeHandler(std::function<void()> handler) override;
  void SetCharacterFilter(std::function<bool(char32_t)> accepts) override;

  [[nodiscard]] void* Handle() const { return hwnd_; }  // HWND
  // The subclassed control's messages; not for callers.
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  // Makes the control with `style` at `rect` (pixels of the form) and subclasses it.
  void Create(unsigned long style, const PixelRect& rect);
  void Destroy();
  // The form's pixels per coordinate.
  [[nodiscard]] double Scale() const;
  void PasteFiltered();

  // Return and Escape go to the window as its OK and Cancel; Tab (Shift+Tab) moves the focus to
  // the window's next (previous) edit. True when `key` was one of them.
  [[nodiscard]] bool HandDialogKey(unsigned key);
  [[nodiscard]] std::wstring Filtered(const std::wstring& text) const;

  Win32FormWindow& owner_;
  void* hwnd_ = nullptr;  // HWND
  UniqueGdiObject font_;
  UniqueGdiObject backBrush_;
  std::intptr_t baseProc_ = 0;
  std::uint32_t textColour_ = 0;
  std::uint32_t backColour_ = 0xFFFFFF;
  bool coloured_ = false;
  std::function<void()> changed_;
  std::function<bool(char32_t)> accepts_;
};

}  // namespace qv::win32
