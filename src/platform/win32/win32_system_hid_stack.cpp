/*
 * Implements HidStack on the system's HID and setup libraries. It lists the present HID
 * interfaces, queries each one's attributes and capabilities, registers a window for HID device
 * notifications, and opens channels for reports. A channel owns one overlapped device handle, a
 * stop event and one completion event each for reading and writing. Read and Write start an
 * operation and then wait on both its event and the stop event, so Stop from another thread ends a
 * blocked call. A stopped, timed-out or failed wait cancels the operation and waits for it to
 * settle before its OVERLAPPED on the stack goes away.
 */
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_hid_stack.h"
// After the records' windows.h.
#include <dbt.h>
#include <setupapi.h>

namespace qv::win32 {
namespace {

[[nodiscard]] UniqueHandle OpenInterface(const std::wstring& path, DWORD access, DWORD flags) {
  // Read and write sharing lets other programs keep the same device open.
  return UniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, flags, nullptr));
}

GUID HidClassGuid() {
  GUID guid{};
  HidD_GetHidGuid(&guid);
  return guid;
}

std::vector<HIDP_VALUE_CAPS> ReadValueCaps(HIDP_REPORT_TYPE type, USHORT count,
                                           PHIDP_PREPARSED_DATA preparsed) {
  // A count of 0 returns an empty list without calling HidP_GetValueCaps.
  if (count == 0) return {};
  std::vector<HIDP_VALUE_CAPS> caps(count);
  USHORT length = count;
  // length goes in as the array size and comes back as the number filled; a failed call gives an
  // empty list.
  if (HidP_GetValueCaps(type, caps.data(), &length, preparsed) != HIDP_STATUS_SUCCESS) return {};
  // The min keeps the vector from growing past the count it was given.
  caps.resize(std::min(length, count));
  return caps;
}

// Overlapped I/O on one handle: the reader and the writer each wait on an event of their own
// and on the stop event.
class SystemHidChannel final : public HidChannel {
 public:
  static std::unique_ptr<SystemHidChannel> Open(const std::wstring& path) {
    std::unique_ptr<SystemHidChannel> channel(new SystemHidChannel(
        OpenInterface(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED)));
    // If any of the four handles failed, the result is nullptr, and the unique_ptr closes the
    // handles that were made.
    if (!channel->handle_.Valid() || !channel->stop_.Valid() || !channel->readDone_.Valid() ||
        !channel->writeDone_.Valid()) {
      return nullptr;
    }
    return channel;
  }

  HidReadResult Read(std::span<std::uint8_t> buffer) override {
    OVERLAPPED overlapped{};
    overlapped.hEvent = readDone_.Get();
    // The event is reset before the operation starts, so a signal left over from an earlier
    // operation is not taken for this one finishing.
    ResetEvent(overlapped.hEvent);
    if (!ReadFile(handle_.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr,
                  &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      return {.status = HidReadStatus::Failed};
    }
    DWORD got = 0;
    // A read waits with no time limit, until a report arrives or Stop is called.
    if (!Finished(overlapped, INFINITE, got)) return {.status = HidReadStatus::Stopped};
    if (!GetOverlappedResult(handle_.Get(), &overlapped, &got, FALSE)) {
      return {.status = HidReadStatus::Failed};
    }
    return {.status = HidReadStatus::Report, .size = got};
  }

  std::optional<std::size_t> Write(std::span<const std::uint8_t> report) override {
    OVERLAPPED overlapped{};
    overlapped.hEvent = writeDone_.Get();
    ResetEvent(overlapped.hEvent);
    if (!WriteFile(handle_.Get(), report.data(), static_cast<DWORD>(report.size()), nullptr,
                   &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      return std::nullopt;
    }
    DWORD written = 0;
    // A write waits at most kHidWriteTimeoutMs; a timeout cancels it and gives nullopt.
    if (!Finished(overlapped, kHidWriteTimeoutMs, written)) return std::nullopt;
    if (!GetOverlappedResult(handle_.Get(), &overlapped, &written, FALSE)) return std::nullopt;
    return written;
  }

  // Signals the stop event that Finished waits on, which wakes a Read or Write blocked on another
  // thread.
  void Stop() override { SetEvent(stop_.Get()); }

 private:
  explicit SystemHidChannel(UniqueHandle handle)
      : handle_(std::move(handle)),
        stop_(MakeEvent(true)),
        readDone_(MakeEvent(true)),
        writeDone_(MakeEvent(true)) {}

  // Waits for the operation or the stop; an operation stopped, timed out or whose wait failed
  // is cancelled and false.
  bool Finished(OVERLAPPED& overlapped, DWORD timeoutMs, DWORD& transferred) {
    const HANDLE waits[] = {stop_.Get(), overlapped.hEvent};
    // Index 1 is the operation's event. Stop, a timeout or a failed wait all go to cancellation,
    // and when both events are signalled the lower index (stop) is reported.
    if (WaitForMultipleObjects(2, waits, FALSE, timeoutMs) == WAIT_OBJECT_0 + 1) return true;
    CancelIoEx(handle_.Get(), &overlapped);
    (void)GetOverlappedResult(handle_.Get(), &overlapped, &transferred, TRUE);
    return false;
  }

  UniqueHandle handle_;
  UniqueHandle stop_;
  UniqueHandle readDone_;
  UniqueHandle writeDone_;
};

class SystemHidStack final : public HidStack {
 public:
  SystemHidStack() = default;
  ~SystemHidStack() override {
    if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
  }
  SystemHidStack(const SystemHidStack&) = delete;
  SystemHidStack& operator=(const SystemHidStack&) = delete;

  bool Watch(HWND window) override {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = HidClassGuid();
    // HID interface arrivals and removals reach the window as WM_DEVICECHANGE. The handle is null
    // on failure, and the destructor unregisters it when it is not.
    notification_ = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    return notification_ != nullptr;
  }

  std::vector<std::wstring> InterfacePaths() override {
    const GUID guid = HidClassGuid();
    HDEVINFO set =
        SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return {};
    std::vector<std::wstring> paths;
    for (DWORD index = 0;; ++index) {
      SP_DEVICE_INTERFACE_DATA data{};
      data.cbSize = sizeof(data);
      // The loop ends at the first index the enumerator cannot return.
      if (!SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data)) break;
      DWORD needed = 0;
      (void)SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr);
      if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
      // DWORDs keep the structure aligned.
      std::vector<DWORD> buffer((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
      // cbSize is the size of the fixed structure, not the total length in needed.
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      if (SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, nullptr)) {
        paths.emplace_back(detail->DevicePath);
      }
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
  }

  std::optional<HidInterfaceAnswers> Query(const std::wstring& path) override {
    // Access 0 requests neither reading nor writing, only what the attribute and capability
    // queries need.
    const UniqueHandle handle = OpenInterface(path, 0, 0);
    if (!handle.Valid()) return std::nullopt;
    HidInterfaceAnswers answers;
    answers.attributes.Size = sizeof(answers.attributes);
    if (!HidD_GetAttributes(handle.Get(), &answers.attributes)) return std::nullopt;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    // Without preparsed data, only the attributes are returned, and the capabilities keep their
    // defaults.
    if (!HidD_GetPreparsedData(handle.Get(), &preparsed)) return answers;
    HIDP_CAPS caps{};
    if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
      answers.caps = caps;
      answers.inputValueCaps = ReadValueCaps(HidP_Input, caps.NumberInputValueCaps, preparsed);
      answers.outputValueCaps = ReadValueCaps(HidP_Output, caps.NumberOutputValueCaps, preparsed);
    }
    // The preparsed data is freed whether or not HidP_GetCaps succeeded.
    HidD_FreePreparsedData(preparsed);
    return answers;
  }

  std::unique_ptr<HidChannel> Open(const std::wstring& path) override {
    return SystemHidChannel::Open(path);
  }

 private:
  HDEVNOTIFY notification_ = nullptr;
};

}  // namespace

std::unique_ptr<HidStack> MakeSystemHidStack() {
  return std::make_unique<SystemHidStack>();
}

}  // namespace qv::win32
