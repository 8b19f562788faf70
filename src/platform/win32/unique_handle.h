#pragma once
// Owners of the system's handles: a kernel object closed with CloseHandle, a GDI object with
// DeleteObject. The calls that make kernel objects answer "none" in two ways (null, and
// INVALID_HANDLE_VALUE from CreateFileW and CreateNamedPipeW); both are held as empty. The
// handles are held as void* (which HANDLE is, and every GDI handle converts to), so the
// adapters' headers hold them without windows.h.

#include <cstdint>
#include <utility>

namespace qv::win32 {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(void* handle) : handle_(Held(handle)) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  [[nodiscard]] void* Get() const { return handle_; }
  [[nodiscard]] bool Valid() const { return handle_ != nullptr; }
  [[nodiscard]] void* Release() { return std::exchange(handle_, nullptr); }
  // Closes the one held, if any, and holds `handle` instead.
  void Reset(void* handle = nullptr);
  // Closes it now and says whether that worked: closing a written file may report a failed
  // write.
  [[nodiscard]] bool Close();

 private:
  static void* Held(void* handle) {
    // INVALID_HANDLE_VALUE, spelled without windows.h.
    return handle == reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)) ? nullptr : handle;
  }
  void* handle_ = nullptr;
};

// An unnamed kernel event; empty when Windows made none.
[[nodiscard]] UniqueHandle MakeEvent(bool manualReset);

// A font, brush, bitmap or region.
class UniqueGdiObject {
 public:
  UniqueGdiObject() = default;
  explicit UniqueGdiObject(void* object) : object_(object) {}
  ~UniqueGdiObject() { Reset(); }
  UniqueGdiObject(UniqueGdiObject&& other) noexcept : object_(other.Release()) {}
  UniqueGdiObject& operator=(UniqueGdiObject&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueGdiObject(const UniqueGdiObject&) = delete;
  UniqueGdiObject& operator=(const UniqueGdiObject&) = delete;

  // As its own type: font.As<HFONT>().
  template <typename T>
  [[nodiscard]] T As() const {
    return static_cast<T>(object_);
  }
  [[nodiscard]] bool Valid() const { return object_ != nullptr; }
  // For a call that takes the object over when it succeeds (SetWindowRgn).
  [[nodiscard]] void* Release() { return std::exchange(object_, nullptr); }
  void Reset(void* object = nullptr);

 private:
  void* object_ = nullptr;
};

}  // namespace qv::win32
