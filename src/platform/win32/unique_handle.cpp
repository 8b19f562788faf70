/*
 * Releases and replaces owned kernel handles and GDI objects, and makes unnamed events.
 */
#include "platform/win32/unique_handle.h"

#include <windows.h>

namespace qv::win32 {

void UniqueHandle::Reset(void* handle) {
  if (handle_ != nullptr) CloseHandle(handle_);
  // Held stores INVALID_HANDLE_VALUE as empty.
  handle_ = Held(handle);
}

bool UniqueHandle::Close() {
  if (handle_ == nullptr) return false;
  // Emptied before closing, so a failed close is never retried by the destructor.
  return CloseHandle(std::exchange(handle_, nullptr)) != FALSE;
}

UniqueHandle MakeEvent(bool manualReset) {
  return UniqueHandle(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
}

void UniqueGdiObject::Reset(void* object) {
  if (object_ != nullptr) DeleteObject(static_cast<HGDIOBJ>(object_));
  object_ = object;
}

}  // namespace qv::win32
