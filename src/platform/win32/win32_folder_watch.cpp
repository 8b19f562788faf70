#include "platform/win32/win32_folder_watch.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/win32/wide_text.h"

namespace qv::win32 {
namespace {

// New names, renames in and writes; a write is told again until the copy is complete.
constexpr DWORD kChangeFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;

bool TellsAChange(DWORD action) {
  return action == FILE_ACTION_ADDED || action == FILE_ACTION_MODIFIED ||
         action == FILE_ACTION_RENAMED_NEW_NAME;
}

}  // namespace

struct Win32FolderWatch::Receiver {
  std::function<void(const std::string&)> changed;  // cleared when the watch goes
};

// One outstanding read of the folder's change records.
struct Win32FolderWatch::Reading {
  alignas(DWORD) std::array<std::uint8_t, 16384> buffer{};
  OVERLAPPED overlapped{};
};

Win32FolderWatch::Win32FolderWatch(EventLoop& loop)
    : loop_(loop), reading_(std::make_unique<Reading>()), receiver_(std::make_shared<Receiver>()) {}

Win32FolderWatch::~Win32FolderWatch() {
  if (thread_.joinable()) {
    SetEvent(static_cast<HANDLE>(stop_.Get()));
    thread_.join();
  }
  receiver_->changed = nullptr;
}

bool Win32FolderWatch::Start(const std::filesystem::path& folder,
                             std::function<void(const std::string& name)> changed) {
  if (thread_.joinable()) return false;
  folder_.Reset(CreateFileW(folder.wstring().c_str(), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                            nullptr));
  if (!folder_.Valid()) return false;
  stop_ = MakeEvent(true);
  readDone_ = MakeEvent(true);
  reading_->overlapped.hEvent = static_cast<HANDLE>(readDone_.Get());
  // The first read goes out before Start returns: the system keeps records only from then on.
  if (!stop_.Valid() || !readDone_.Valid() || !Read()) return false;
  receiver_->changed = std::move(changed);
  thread_ = std::thread([this] { Loop(); });
  return true;
}

bool Win32FolderWatch::Read() {
  ResetEvent(reading_->overlapped.hEvent);
  return ReadDirectoryChangesW(static_cast<HANDLE>(folder_.Get()), reading_->buffer.data(),
                               static_cast<DWORD>(reading_->buffer.size()), FALSE, kChangeFilter,
                               nullptr, &reading_->overlapped, nullptr) != FALSE;
}

void Win32FolderWatch::Loop() {
  const HANDLE folder = static_cast<HANDLE>(folder_.Get());
  const std::array<HANDLE, 2> waits{static_cast<HANDLE>(stop_.Get()), reading_->overlapped.hEvent};
  for (;;) {
    if (WaitForMultipleObjects(2, waits.data(), FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
      // The read went out on another thread: only CancelIoEx reaches it.
      CancelIoEx(folder, &reading_->overlapped);
      DWORD ignored = 0;
      (void)GetOverlappedResult(folder, &reading_->overlapped, &ignored, TRUE);
      return;
    }
    DWORD size = 0;
    if (!GetOverlappedResult(folder, &reading_->overlapped, &size, FALSE)) return;
    const std::uint8_t* records = reading_->buffer.data();
    // A zero size means the records overflowed the buffer: nothing can be told of them.
    for (DWORD offset = 0; size > 0;) {
      FILE_NOTIFY_INFORMATION record{};
      std::memcpy(&record, records + offset, offsetof(FILE_NOTIFY_INFORMATION, FileName));
      std::wstring name(record.FileNameLength / sizeof(wchar_t), L'\0');
      std::memcpy(name.data(), records + offset + offsetof(FILE_NOTIFY_INFORMATION, FileName),
                  record.FileNameLength);
      if (TellsAChange(record.Action)) {
        loop_.Post([receiver = receiver_, utf8 = Utf8FromWide(name)] {
          if (receiver->changed) receiver->changed(utf8);
        });
      }
      if (record.NextEntryOffset == 0) break;
      offset += record.NextEntryOffset;
    }
    if (!Read()) return;
  }
}

}  // namespace qv::win32
