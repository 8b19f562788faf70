#pragma once
// The HID controller over the Windows HID stack. The interfaces of the HID class come from
// SetupAPI, one device per interface (Windows gives each top-level collection an interface of
// its own); arrival and removal come from device notifications to a message-only window, so
// nothing polls. A checked-out interface is read on a thread of its own, which hands the
// reports to the event loop's thread in order, and written on another: the loop's thread, which
// also hosts the low-level keyboard hook that Windows drops when it does not answer in time,
// keeps processing events while a write is under way.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/hid_controller.h"
#include "platform/hid_listener_calls.h"
#include "platform/win32/win32_hid_stack.h"

namespace qv::win32 {

struct HidInterface;

class Win32HidController final : public HidController {
 public:
  // Must be made on the event loop's thread, which then dispatches the notifications. nullptr
  // when the notification window cannot be made or the stack refuses to watch.
  [[nodiscard]] static std::unique_ptr<Win32HidController> Create(EventLoop& loop);
  [[nodiscard]] static std::unique_ptr<Win32HidController> Create(EventLoop& loop,
                                                                  std::unique_ptr<HidStack> stack);
  ~Win32HidController() override;
  Win32HidController(const Win32HidController&) = delete;
  Win32HidController& operator=(const Win32HidController&) = delete;

  void SetListener(HidControllerListener* listener) override { listener_ = listener; }
  void Enumerate(const std::function<bool(HidDevice&)>& each) override;
  [[nodiscard]] HidDevice* CheckOutByCallback(const std::function<bool(HidDevice&)>& test) override;
  void CheckIn(HidDevice* device) override;

  // The notification window's messages; not for callers.
  void SetWindowHandle(void* hwnd) { window_ = hwnd; }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  Win32HidController(EventLoop& loop, std::unique_ptr<HidStack> stack);

  void Add(const std::wstring& path, bool announce);
  void Unplug(const std::shared_ptr<HidInterface>& entry);
  void Deliver(std::uint64_t id, const std::vector<std::uint8_t>& report);
  [[nodiscard]] bool Open(HidInterface& entry);
  void Close(HidInterface& entry);
  void Forget(const HidInterface& entry);
  [[nodiscard]] std::shared_ptr<HidInterface> FindPlugged(const std::wstring& path) const;
  [[nodiscard]] std::shared_ptr<HidInterface> FindById(std::uint64_t id) const;
  // Posts a task that runs only while this controller still exists.
  void PostGuarded(std::function<void()> task);

  EventLoop& loop_;
  std::unique_ptr<HidStack> stack_;
  HidControllerListener* listener_ = nullptr;
  void* window_ = nullptr;                              // HWND, message-only
  std::vector<std::shared_ptr<HidInterface>> entries_;  // in order of arrival
  std::uint64_t nextId_ = 1;
  HidListenerCalls calls_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv::win32
