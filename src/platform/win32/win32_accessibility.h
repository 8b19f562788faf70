#pragma once
// The accessible objects of a skinned window on Win32: the window's client answers WM_GETOBJECT
// with an IAccessible whose children (child ids 1..n) are the controls of the core's tree, and
// the core's changes go out through NotifyWinEvent. The COM object can be held by a screen
// reader past the window's end: it is disconnected then and answers CO_E_OBJNOTCONNECTED.

#include <cstdint>

#include "platform/accessibility.h"

namespace qv::win32 {

class AccessibleClient;

class Win32Accessibility final : public AccessibilityBridge {
 public:
  explicit Win32Accessibility(void* hwnd /* HWND */);
  ~Win32Accessibility() override;
  Win32Accessibility(const Win32Accessibility&) = delete;
  Win32Accessibility& operator=(const Win32Accessibility&) = delete;

  void SetTree(AccessibleTree* tree) override;
  void Notify(AccessibleChange change, int index) override;

  // The window's messages that are about accessibility (WM_GETOBJECT for its client, and the
  // default actions it posted to itself); true when taken, with `result` as the answer.
  bool HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                     std::intptr_t& result);
  // Before the window goes: every later call on the object fails.
  void Disconnect();

 private:
  AccessibleClient* client_;  // COM reference held
  bool comJoined_ = false;    // this object's share of the thread's COM initialisation
};

}  // namespace qv::win32
