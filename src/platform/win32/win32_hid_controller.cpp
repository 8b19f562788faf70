#include "platform/win32/win32_hid_controller.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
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

namespace qv::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"qv217r.HidNotifications";

bool SamePath(const std::wstring& a, const std::wstring& b) {
  // Notifications and SetupAPI may spell a path in different case.
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

HidCollectionRecord RecordFrom(const std::wstring& path, const HidInterfaceAnswers& answers) {
  HidCollectionRecord record;
  record.path = path;
  record.attributes = AttributesFromWindows(answers.attributes);
  if (answers.caps) {
    record.caps = CapsFromWindows(*answers.caps);
    record.inputValueCaps = ValueCapsFromWindows(answers.inputValueCaps);
    record.outputValueCaps = ValueCapsFromWindows(answers.outputValueCaps);
  }
  return record;
}

// Reads input reports until the channel is stopped or fails.
class ReportReader {
 public:
  using OnReport = std::function<void(std::vector<std::uint8_t>)>;

  ReportReader(HidChannel& channel, std::size_t length, OnReport onReport,
               std::function<void()> onGone)
      : thread_([&channel, length, onReport = std::move(onReport), onGone = std::move(onGone)] {
          std::vector<std::uint8_t> buffer(std::max<std::size_t>(length, 1));
          for (;;) {
            const HidReadResult read = channel.Read(buffer);
            if (read.status == HidReadStatus::Stopped) return;
            if (read.status == HidReadStatus::Failed) {
              onGone();
              return;
            }
            const auto size = static_cast<std::ptrdiff_t>(std::min(read.size, buffer.size()));
            if (size > 0)
              onReport(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size));
          }
        }) {}
  // The channel must have been stopped.
  ~ReportReader() { thread_.join(); }
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;

 private:
  std::thread thread_;
};

// One write handed to the writer thread, and its result once it is done.
class WriteTicket {
 public:
  explicit WriteTicket(std::vector<std::uint8_t> report)
      : report_(std::move(report)), doneEvent_(MakeEvent(true)) {}

  [[nodiscard]] const std::vector<std::uint8_t>& Report() const { return report_; }
  void Finish(std::optional<std::size_t> written) {
    std::lock_guard lock(mutex_);
    written_ = written;
    done_ = true;
    finished_.notify_all();
    if (doneEvent_.Valid()) SetEvent(doneEvent_.Get());
  }
  // Set once done; empty when the system made no event.
  [[nodiscard]] HANDLE DoneEvent() const { return doneEvent_.Get(); }
  [[nodiscard]] bool Done() const {
    std::lock_guard lock(mutex_);
    return done_;
  }
  // Blocks until done.
  [[nodiscard]] std::optional<std::size_t> Result() const {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
    return written_;
  }

 private:
  const std::vector<std::uint8_t> report_;
  const UniqueHandle doneEvent_;
  mutable std::mutex mutex_;
  mutable std::condition_variable finished_;
  bool done_ = false;
  std::optional<std::size_t> written_;
};

// Writes output reports one after the other, in the order handed over, on a thread of its own.
class ReportWriter {
 public:
  // onFinished runs on the writer's thread after each write.
  ReportWriter(HidChannel& channel, std::function<void()> onFinished)
      : channel_(channel), onFinished_(std::move(onFinished)), thread_([this] { Run(); }) {}
  // The channel must have been stopped, so that a write under way ends now. Writes still
  // waiting fail.
  ~ReportWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queued_.notify_all();
    }
    thread_.join();
    for (const auto& ticket : queue_) ticket->Finish(std::nullopt);
  }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  [[nodiscard]] std::shared_ptr<WriteTicket> Submit(std::vector<std::uint8_t> report) {
    auto ticket = std::make_shared<WriteTicket>(std::move(report));
    std::lock_guard lock(mutex_);
    queue_.push_back(ticket);
    queued_.notify_all();
    return ticket;
  }

 private:
  void Run() {
    for (;;) {
      std::shared_ptr<WriteTicket> ticket;
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        ticket = std::move(queue_.front());
        queue_.pop_front();
      }
      ticket->Finish(channel_.Write(ticket->Report()));
      onFinished_();
    }
  }

  HidChannel& channel_;
  std::function<void()> onFinished_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::shared_ptr<WriteTicket>> queue_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts at once and uses the members above
};

// A terminating loop processes nothing more, but a write then (a pending restore) still goes
// out and ends within its own timeout. Meanwhile the thread answers what is sent to it, as the
// keyboard hook's calls are, and leaves posted messages alone.
void AwaitAnsweringSentMessages(const WriteTicket& ticket) {
  const HANDLE done = ticket.DoneEvent();
  if (done == nullptr) return;
  while (MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0 + 1) {
    MSG message{};
    (void)PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

using CallScope = HidListenerCalls::Scope;

}  // namespace

class Win32HidDevice final : public RecordHidDevice {
 public:
  Win32HidDevice(HidInterface& entry, EventLoop& loop, HidListenerCalls& calls,
                 HidCollectionRecord record)
      : RecordHidDevice(std::move(record)), entry_(entry), loop_(loop), calls_(calls) {}

  [[nodiscard]] std::optional<std::size_t> Write(std::span<const std::uint8_t> report) override;
  [[nodiscard]] bool CheckedOut() const override { return checkedOut_; }

  [[nodiscard]] HidInterface& Entry() const { return entry_; }
  void SetCheckedOut(bool checkedOut) { checkedOut_ = checkedOut; }

 private:
  HidInterface& entry_;
  EventLoop& loop_;
  HidListenerCalls& calls_;
  bool checkedOut_ = false;
};

struct HidInterface {
  std::uint64_t id = 0;
  std::unique_ptr<Win32HidDevice> device;
  // While checked out: the open interface, and its reader and writer, which use it.
  std::unique_ptr<HidChannel> channel;
  std::unique_ptr<ReportReader> reader;
  std::unique_ptr<ReportWriter> writer;
};

std::optional<std::size_t> Win32HidDevice::Write(std::span<const std::uint8_t> report) {
  const auto caps = Caps();
  if (!checkedOut_ || !PluggedIn() || !entry_.writer || !caps) return std::nullopt;
  // Windows takes output reports only at the collection's own length.
  const std::size_t length = caps->outputReportByteLength;
  if (report.empty() || report.size() > length) return std::nullopt;
  std::vector<std::uint8_t> padded(length, 0);
  std::copy(report.begin(), report.end(), padded.begin());
  // The loop runs on while the writer waits for the system, and what it handles meanwhile may
  // unplug and retire this device: it is kept until this call is over.
  const CallScope scope(calls_);
  const auto ticket = entry_.writer->Submit(std::move(padded));
  if (!loop_.WaitUntil([&] { return ticket->Done(); })) AwaitAnsweringSentMessages(*ticket);
  const auto written = ticket->Result();
  if (!written) return std::nullopt;
  // The padding is the system's business: the caller wrote its report when all of it went.
  if (*written < report.size()) return written;
  return report.size();
}

Win32HidController::Win32HidController(EventLoop& loop, std::unique_ptr<HidStack> stack)
    : loop_(loop), stack_(std::move(stack)) {}

std::unique_ptr<Win32HidController> Win32HidController::Create(EventLoop& loop) {
  return Create(loop, MakeSystemHidStack());
}

std::unique_ptr<Win32HidController> Win32HidController::Create(EventLoop& loop,
                                                               std::unique_ptr<HidStack> stack) {
  std::unique_ptr<Win32HidController> controller(new Win32HidController(loop, std::move(stack)));
  HWND window = MakeHiddenWindow(kWindowClass, HiddenWindowKind::MessageOnly, controller.get());
  if (window == nullptr) return nullptr;
  // Watching starts before listing, so that nothing plugged in between is missed; an interface
  // both listed and announced is taken once.
  if (!controller->stack_->Watch(window)) return nullptr;
  for (const std::wstring& path : controller->stack_->InterfacePaths()) {
    controller->Add(path, false);
  }
  return controller;
}

Win32HidController::~Win32HidController() {
  for (const auto& entry : entries_) Close(*entry);
  stack_.reset();  // ends the notifications before their window goes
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
  // Out of the window procedure: a listener may pump messages.
  if (wParam == DBT_DEVICEARRIVAL) {
    PostGuarded([this, path] { Add(path, true); });
  } else {
    PostGuarded([this, path] {
      if (auto entry = FindPlugged(path)) Unplug(entry);
    });
  }
  return TRUE;
}

void Win32HidController::PostGuarded(std::function<void()> task) {
  loop_.Post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

void Win32HidController::Add(const std::wstring& path, bool announce) {
  if (FindPlugged(path)) return;
  const auto answers = stack_->Query(path);
  if (!answers) return;
  auto entry = std::make_shared<HidInterface>();
  entry->id = nextId_++;
  entry->device =
      std::make_unique<Win32HidDevice>(*entry, loop_, calls_, RecordFrom(path, *answers));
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
  if (entry.channel) return true;
  const auto caps = entry.device->Caps();
  if (!caps) return false;
  entry.channel = stack_->Open(entry.device->Record().path);
  if (!entry.channel) return false;
  const std::uint64_t id = entry.id;
  auto batch = std::make_shared<HidReportBatch>();
  entry.reader = std::make_unique<ReportReader>(
      *entry.channel, caps->inputReportByteLength,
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
  // Wakes a write's wait on the loop's thread; the loop outlives the controller.
  entry.writer =
      std::make_unique<ReportWriter>(*entry.channel, [&loop = loop_] { loop.Post([] {}); });
  return true;
}

void Win32HidController::Close(HidInterface& entry) {
  if (!entry.channel) return;
  entry.channel->Stop();
  // Both threads are joined before the channel they use goes.
  entry.reader.reset();
  entry.writer.reset();
  entry.channel.reset();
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
