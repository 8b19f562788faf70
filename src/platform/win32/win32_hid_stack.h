#pragma once
// The Windows HID stack as the HID controller reaches it: SetupAPI's list of the HID class's
// interfaces, what hid.dll tells of one, its reports, and the arrival and removal
// notifications. The system's own stack is one implementation; tests put one that replays
// recorded answers in its place, so that everything above these calls runs without a device.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/win32_hid_records.h"

namespace qv::win32 {

// How long a write may take before it is given up.
inline constexpr unsigned long kHidWriteTimeoutMs = 1000;

// What hid.dll tells of one interface, in Windows' own structures.
struct HidInterfaceAnswers {
  HIDD_ATTRIBUTES attributes{};
  std::optional<HIDP_CAPS> caps;  // nullopt when the preparsed data could not be read
  std::vector<HIDP_VALUE_CAPS> inputValueCaps;
  std::vector<HIDP_VALUE_CAPS> outputValueCaps;
};

enum class HidReadStatus : std::uint8_t { Report, Stopped, Failed };

struct HidReadResult {
  HidReadStatus status = HidReadStatus::Failed;
  std::size_t size = 0;  // bytes of the report, report id first
};

// One interface opened for reading and writing. Read runs on a reader thread, Write on a
// writer thread, Stop on any.
class HidChannel {
 public:
  virtual ~HidChannel() = default;
  // Waits for one input report. Failed means the interface is gone.
  [[nodiscard]] virtual HidReadResult Read(std::span<std::uint8_t> buffer) = 0;
  // Writes one output report as given (Windows takes only the collection's full length) and
  // waits for it at most kHidWriteTimeoutMs. The bytes written; nullopt when the write failed,
  // timed out or was stopped.
  [[nodiscard]] virtual std::optional<std::size_t> Write(std::span<const std::uint8_t> report) = 0;
  // Ends the waits of Read and Write, those under way and those to come.
  virtual void Stop() = 0;
};

class HidStack {
 public:
  virtual ~HidStack() = default;
  // Has the arrival and removal of HID interfaces sent to window as WM_DEVICECHANGE, until the
  // stack goes. False when the system refused.
  [[nodiscard]] virtual bool Watch(HWND window) = 0;
  // The device paths of the interfaces present.
  [[nodiscard]] virtual std::vector<std::wstring> InterfacePaths() = 0;
  // Asks without access, so that interfaces the system holds (keyboards, mice) answer too;
  // nullopt when the interface cannot be opened or tells no attributes.
  [[nodiscard]] virtual std::optional<HidInterfaceAnswers> Query(const std::wstring& path) = 0;
  // nullptr when the interface cannot be opened for reading and writing.
  [[nodiscard]] virtual std::unique_ptr<HidChannel> Open(const std::wstring& path) = 0;
};

// SetupAPI, hid.dll, overlapped file I/O and device notifications.
[[nodiscard]] std::unique_ptr<HidStack> MakeSystemHidStack();

}  // namespace qv::win32
