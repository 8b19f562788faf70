#include "platform/win32/win32_hid_controller.h"

#include <algorithm>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "platform/hid_report_batch.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_hid_records.h"
#include "platform/win32/window_procedure.h"
// After the records' windows.h.
#include <dbt.h>
#include <setupapi.h>

namespace qv::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"qv217r.HidNotifications";

[[nodiscard]] UniqueHandle OpenInterface(const std::wstring& path, DWORD access, DWORD flags) {
  return UniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, flags, nullptr));
}

GUID HidClassGuid() {
  GUID guid{};
  HidD_GetHidGuid(&guid);
  return guid;
}

std::vector<std::wstring> PresentInterfacePaths() {
  const GUID guid = HidClassGuid();
  HDEVINFO set =
      SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return {};
  std::vector<std::wstring> paths;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data)) break;
    DWORD needed = 0;
    (void)SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    // DWORDs keep the structure aligned.
    std::vector<DWORD> buffer((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, nullptr)) {
      paths.emplace_back(detail->DevicePath);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

std::vector<HidValueCap> ReadValueCaps(HIDP_REPORT_TYPE type, USHORT count,
                                       PHIDP_PREPARSED_DATA preparsed) {
  if (count == 0) return {};
  std::vector<HIDP_VALUE_CAPS> caps(count);
  USHORT length = count;
  if (HidP_GetValueCaps(type, caps.data(), &length, preparsed) != HIDP_STATUS_SUCCESS) return {};
  return ValueCapsFromWindows(std::span(caps.data(), std::min(length, count)));
}

// Reads what the matching needs without asking for access, so that interfaces the system
// holds (keyboards, mice) are listed too.
std::optional<HidCollectionRecord> Probe(const std::wstring& path) {
  const UniqueHandle handle = OpenInterface(path, 0, 0);
  if (!handle.Valid()) return std::nullopt;
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof(attributes);
  if (!HidD_GetAttributes(handle.Get(), &attributes)) return std::nullopt;
  HidCollectionRecord record;
  record.path = path;
  record.attributes = AttributesFromWindows(attributes);
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (!HidD_GetPreparsedData(handle.Get(), &preparsed)) return record;
  HIDP_CAPS caps{};
  if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
    record.caps = CapsFromWindows(caps);
    record.inputValueCaps = ReadValueCaps(HidP_Input, caps.NumberInputValueCaps, preparsed);
    record.outputValueCaps = ReadValueCaps(HidP_Output, caps.NumberOutputValueCaps, preparsed);
  }
  HidD_FreePreparsedData(preparsed);
  return record;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  // Notifications and SetupAPI may spell a path in different case.
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Reads input reports with overlapped I/O until stopped or the interface fails.
class ReportReader {
 public:
  using OnReport = std::function<void(std::vector<std::uint8_t>)>;

  static std::unique_ptr<ReportReader> Start(HANDLE device, std::size_t length, OnReport onReport,
                                             std::function<void()> onGone) {
    std::unique_ptr<ReportReader> reader(new ReportReader(device));
    if (!reader->stop_.Valid() || !reader->readDone_.Valid()) return nullptr;
    reader->thread_ = std::thread(
        [self = reader.get(), length, onReport = std::move(onReport), onGone = std::move(onGone)] {
          if (!self->ReadUntilStopped(length, onReport)) onGone();
        });
    return reader;
  }
  ~ReportReader() {
    SetEvent(stop_.Get());
    if (thread_.joinable()) thread_.join();
  }
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;

 private:
  explicit ReportReader(HANDLE device)
      : device_(device), stop_(MakeEvent(true)), readDone_(MakeEvent(true)) {}

  // False when the interface failed (unplugged); true when stopped.
  bool ReadUntilStopped(std::size_t length, const OnReport& onReport) {
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(length, 1));
    for (;;) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = readDone_.Get();
      ResetEvent(readDone_.Get());
      if (!ReadFile(device_, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr,
                    &overlapped) &&
          GetLastError() != ERROR_IO_PENDING) {
        return false;
      }
      const HANDLE waits[] = {stop_.Get(), readDone_.Get()};
      const DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      DWORD got = 0;
      // Stopped, or a wait that failed: either way this read is over.
      if (which != WAIT_OBJECT_0 + 1) {
        CancelIoEx(device_, &overlapped);
        (void)GetOverlappedResult(device_, &overlapped, &got, TRUE);
        return true;
      }
      if (!GetOverlappedResult(device_, &overlapped, &got, FALSE)) return false;
      if (got > 0) onReport(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + got));
    }
  }

  HANDLE device_;
  UniqueHandle stop_;
  UniqueHandle readDone_;
  std::thread thread_;
};

using CallScope = HidListenerCalls::Scope;

}  // namespace

struct HidInterface;

class Win32HidDevice final : public RecordHidDevice {
 public:
  Win32HidDevice(HidInterface& entry, HidCollectionRecord record)
      : RecordHidDevice(std::move(record)), entry_(entry) {}

  [[nodiscard]] std::optional<std::size_t> Write(std::span<const std::uint8_t> report) override;
  [[nodiscard]] bool CheckedOut() const override { return checkedOut_; }

  [[nodiscard]] HidInterface& Entry() const { return entry_; }
  void SetCheckedOut(bool checkedOut) { checkedOut_ = checkedOut; }

 private:
  HidInterface& entry_;
  bool checkedOut_ = false;
};

struct HidInterface {
  std::uint64_t id = 0;
  std::unique_ptr<Win32HidDevice> device;
  UniqueHandle handle;     // open while checked out
  UniqueHandle writeDone;  // the overlapped writes' event
  std::unique_ptr<ReportReader> reader;
};

std::optional<std::size_t> Win32HidDevice::Write(std::span<const std::uint8_t> report) {
  const auto caps = Caps();
  if (!checkedOut_ || !PluggedIn() || !entry_.handle.Valid() || !caps) return std::nullopt;
  // Windows takes output reports only at the collection's own length.
  const std::size_t length = caps->outputReportByteLength;
  if (report.empty() || report.size() > length) return std::nullopt;
  std::vector<std::uint8_t> padded(length, 0);
  std::copy(report.begin(), report.end(), padded.begin());
  OVERLAPPED overlapped{};
  overlapped.hEvent = entry_.writeDone.Get();
  ResetEvent(overlapped.hEvent);
  HANDLE handle = entry_.handle.Get();
  if (!WriteFile(handle, padded.data(), static_cast<DWORD>(length), nullptr, &overlapped) &&
      GetLastError() != ERROR_IO_PENDING) {
    return std::nullopt;
  }
  DWORD written = 0;
  if (WaitForSingleObject(overlapped.hEvent, kHidWriteTimeoutMs) != WAIT_OBJECT_0) {
    CancelIoEx(handle, &overlapped);
    (void)GetOverlappedResult(handle, &overlapped, &written, TRUE);
    return std::nullopt;
  }
  if (!GetOverlappedResult(handle, &overlapped, &written, FALSE)) return std::nullopt;
  // The padding is the system's business: the caller wrote its report when all of it went.
  if (written < report.size()) return written;
  return report.size();
}

Win32HidController::Win32HidController(EventLoop& loop) : loop_(loop) {}

std::unique_ptr<Win32HidController> Win32HidController::Create(EventLoop& loop) {
  std::unique_ptr<Win32HidController> controller(new Win32HidController(loop));
  HWND window = MakeHiddenWindow(kWindowClass, HiddenWindowKind::MessageOnly, controller.get());
  if (window == nullptr) return nullptr;
  // Watching starts before listing, so that nothing plugged in between is missed; an interface
  // both listed and announced is taken once.
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = HidClassGuid();
  controller->notification_ =
      RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (controller->notification_ == nullptr) return nullptr;
  for (const std::wstring& path : PresentInterfacePaths()) controller->Add(path, false);
  return controller;
}

Win32HidController::~Win32HidController() {
  for (const auto& entry : entries_) Close(*entry);
  if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
  alive_.reset();
}

std::intptr_t Win32HidController::OnMessage(unsigned message, std::uintptr_t wParam,
                                            std::intptr_t lParam) {
  HWND window = static_cast<HWND>(window_);
  if (message != WM_DEVICECHANGE || lParam == 0 ||
      (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE)) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return TRUE;
  const std::wstring path =
      reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam)->dbcc_name;
  if (wParam == DBT_DEVICEARRIVAL) {
    OnInterfaceArrived(path);
  } else {
    OnInterfaceRemoved(path);
  }
  return TRUE;
}

void Win32HidController::PostGuarded(std::function<void()> task) {
  loop_.Post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

void Win32HidController::OnInterfaceArrived(const std::wstring& path) {
  // Out of the window procedure: a listener may pump messages.
  PostGuarded([this, path] { Add(path, true); });
}

void Win32HidController::OnInterfaceRemoved(const std::wstring& path) {
  PostGuarded([this, path] {
    if (auto entry = FindPlugged(path)) Unplug(entry);
  });
}

void Win32HidController::Add(const std::wstring& path, bool announce) {
  if (FindPlugged(path)) return;
  auto record = Probe(path);
  if (!record) return;
  auto entry = std::make_shared<HidInterface>();
  entry->id = nextId_++;
  entry->device = std::make_unique<Win32HidDevice>(*entry, std::move(*record));
  entries_.push_back(entry);
  if (!announce || listener_ == nullptr) return;
  CallScope scope(calls_);
  listener_->OnArrival(*entry->device);
}

void Win32HidController::Unplug(const std::shared_ptr<HidInterface>& entry) {
  if (!entry->device->PluggedIn()) return;  // the notification and the reader may both report it
  entry->device->SetPluggedIn(false);
  Close(*entry);
  CallScope scope(calls_);
  if (listener_ != nullptr) listener_->OnDeviceUnplug(*entry->device);
  if (!entry->device->CheckedOut()) Forget(*entry);
}

void Win32HidController::Deliver(std::uint64_t id, const std::vector<std::uint8_t>& report) {
  const auto entry = FindById(id);
  if (!entry || report.empty()) return;
  Win32HidDevice& device = *entry->device;
  if (!device.PluggedIn() || !device.CheckedOut() || listener_ == nullptr) return;
  CallScope scope(calls_);
  // Windows puts the report id first, a zero when the reports are not numbered.
  listener_->OnDeviceData(device, report.front(), std::span(report).subspan(1));
}

bool Win32HidController::Open(HidInterface& entry) {
  if (entry.handle.Valid()) return true;
  const auto caps = entry.device->Caps();
  if (!caps) return false;
  UniqueHandle handle = OpenInterface(entry.device->Record().path, GENERIC_READ | GENERIC_WRITE,
                                      FILE_FLAG_OVERLAPPED);
  UniqueHandle writeDone = MakeEvent(true);
  if (!handle.Valid() || !writeDone.Valid()) return false;
  const std::uint64_t id = entry.id;
  auto batch = std::make_shared<HidReportBatch>();
  entry.reader = ReportReader::Start(
      handle.Get(), caps->inputReportByteLength,
      [this, id, batch](std::vector<std::uint8_t> report) {
        if (!batch->Add(std::move(report))) return;
        PostGuarded([this, id, batch] {
          for (const auto& taken : batch->Take()) Deliver(id, taken);
        });
      },
      [this, id] {
        PostGuarded([this, id] {
          if (auto gone = FindById(id)) Unplug(gone);
        });
      });
  if (!entry.reader) return false;
  entry.handle = std::move(handle);
  entry.writeDone = std::move(writeDone);
  return true;
}

void Win32HidController::Close(HidInterface& entry) {
  entry.reader.reset();  // joins the reader before its handle goes
  entry.handle.Reset();
  entry.writeDone.Reset();
}

void Win32HidController::Forget(const HidInterface& entry) {
  (void)calls_.Retire(entries_, entry);
}

std::shared_ptr<HidInterface> Win32HidController::FindPlugged(const std::wstring& path) const {
  for (const auto& entry : entries_) {
    if (entry->device->PluggedIn() && SamePath(entry->device->Record().path, path)) return entry;
  }
  return nullptr;
}

std::shared_ptr<HidInterface> Win32HidController::FindById(std::uint64_t id) const {
  for (const auto& entry : entries_) {
    if (entry->id == id) return entry;
  }
  return nullptr;
}

void Win32HidController::Enumerate(const std::function<bool(HidDevice&)>& each) {
  CallScope scope(calls_);
  const auto listed = entries_;
  for (const auto& entry : listed) {
    // A handler may pump events that unplug devices listed here; skip those.
    if (!entry->device->PluggedIn()) continue;
    if (!each(*entry->device)) return;
  }
}

HidDevice* Win32HidController::CheckOutByCallback(const std::function<bool(HidDevice&)>& test) {
  CallScope scope(calls_);
  const auto listed = entries_;
  for (const auto& entry : listed) {
    Win32HidDevice& device = *entry->device;
    if (device.CheckedOut() || !device.PluggedIn() || !test(device)) continue;
    if (!Open(*entry)) return nullptr;
    device.SetCheckedOut(true);
    return &device;
  }
  return nullptr;
}

void Win32HidController::CheckIn(HidDevice* device) {
  for (const auto& entry : entries_) {
    if (entry->device.get() != device || !entry->device->CheckedOut()) continue;
    entry->device->SetCheckedOut(false);
    Close(*entry);
    if (!entry->device->PluggedIn()) Forget(*entry);
    return;
  }
}

}  // namespace qv::win32
